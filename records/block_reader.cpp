#include "records/block_reader.h"

#include <cstring>

namespace records {

BlockReader::BlockReader(input::Source& source)
    : source_(source), buffer_(new char[kCapacity]), cur_(buffer_.get()), end_(buffer_.get()) {}

bool BlockReader::Ensure(std::size_t count) {
    if (count > kCapacity / 2) count = kCapacity / 2;
    while (static_cast<std::size_t>(end_ - cur_) < count && !ended_) {
        // Move what is left to the front, then fill the rest of the buffer.
        const std::size_t left = static_cast<std::size_t>(end_ - cur_);
        if (cur_ != buffer_.get()) {
            std::memmove(buffer_.get(), cur_, left);
            offset_ += cur_ - buffer_.get();
            cur_ = buffer_.get();
            end_ = cur_ + left;
        }
        const std::ptrdiff_t got = source_.Read(buffer_.get() + left, kCapacity - left);
        if (got <= 0) {
            ended_ = true;
            failed_ = got < 0;
            break;
        }
        end_ += got;
    }
    return cur_ != end_;
}

}  // namespace records
