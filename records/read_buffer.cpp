/*
 * Grows one heap block by copying into a larger one and fills its tail by repeated reads, so
 * pointers from data() last only until it grows.
 */
#include "records/read_buffer.h"

#include <algorithm>
#include <cstring>

namespace records {

void ReadBuffer::Reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::unique_ptr<char[]> bytes(new char[n]);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = n;
}

// With 90 of 100 bytes used, appending 20 reserves max(110, 200) = 200.
bool ReadBuffer::Append(input::Source& input, int64_t offset, std::size_t n, std::string& error) {
    // Room for this read and some more.
    if (size_ + n > capacity_) Reserve(std::max(size_ + n, 2 * capacity_));
    for (std::size_t held = 0; held < n;) {
        const std::ptrdiff_t got =
            input.ReadAt(bytes_.get() + size_, n - held, offset + static_cast<int64_t>(held));
        if (got < 0) {
            error = input.Error();
            return false;
        }
        if (got == 0) break;
        held += static_cast<std::size_t>(got);
        // Counted at once, so these bytes stay held if a later read fails.
        size_ += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace records
