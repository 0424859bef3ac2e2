#include "records/block_reader.h"

#include <algorithm>
#include <cstring>

namespace records {

std::size_t BlockReader::CapacityFor(const input::Source& source, int64_t offset) {
    const int64_t size = source.Identity().size;
    if (size < 0 || size - offset >= static_cast<int64_t>(kCapacity)) return kCapacity;
    return std::max(kLeastCapacity,
                    static_cast<std::size_t>(std::max<int64_t>(size - offset, 0)) + 1);
}

BlockReader::BlockReader(input::Source& source)
    : source_(source),
      capacity_(CapacityFor(source, 0)),
      buffer_(new char[capacity_]),
      cur_(buffer_.get()),
      end_(buffer_.get()) {}

void BlockReader::Grow() {
    const std::size_t left = static_cast<std::size_t>(end_ - cur_);
    capacity_ = std::min(kCapacity, 2 * capacity_);
    std::unique_ptr<char[]> grown(new char[capacity_]);
    std::memcpy(grown.get(), cur_, left);
    offset_ += cur_ - buffer_.get();
    buffer_ = std::move(grown);
    cur_ = buffer_.get();
    end_ = cur_ + left;
}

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
        if (left == capacity_) Grow();  // Only below kCapacity, which holds 2 * count.
        const std::ptrdiff_t got = source_.Read(buffer_.get() + left, capacity_ - left);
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
