// Bytes read from an input at an offset, into room that is kept from one read to the next and
// never cleared first: what the readers on threads read their chunks into. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "input/source.h"

namespace records {

class ReadBuffer {
  public:
    // Appends [offset, offset + n) of `input`, fewer at its end; false with `error` set when
    // a read failed.
    bool Append(input::Source& input, int64_t offset, std::size_t n, std::string& error);
    // Makes room for `n` bytes at least, keeping what is held, so that later appends up to
    // that size neither move the bytes nor touch fresh memory.
    void Reserve(std::size_t n);
    // Keeps the first `n` bytes, at most all of them.
    void Truncate(std::size_t n) { size_ = n < size_ ? n : size_; }
    void Clear() { size_ = 0; }

    char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char back() const { return bytes_[size_ - 1]; }

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace records
