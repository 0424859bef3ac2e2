#include "records/read_buffer.h"

#include <cstring>

namespace records {

bool ReadBuffer::Append(input::Source& input, int64_t offset, std::size_t n, std::string& error) {
    if (size_ + n > capacity_) {
        // Room for this read and some more, keeping what is held.
        const std::size_t capacity = std::max(size_ + n, 2 * capacity_);
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }
    for (std::size_t held = 0; held < n;) {
        const std::ptrdiff_t got =
            input.ReadAt(bytes_.get() + size_, n - held, offset + static_cast<int64_t>(held));
        if (got < 0) {
            error = input.Error();
            return false;
        }
        if (got == 0) break;
        held += static_cast<std::size_t>(got);
        size_ += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace records
