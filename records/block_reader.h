// Reads a source front to back through one buffer (large, or the size of a short source) and lets
// the reader look a few bytes ahead of where it stands, across the ends of the source's reads: what
// a line-by-line scan needs to see the start of each line. Offsets count from the start of the
// source. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "input/source.h"

namespace records {

class BlockReader {
  public:
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;
    // The least buffer, however short the source says it is: one that grew since it was
    // opened is not read a byte at a time.
    static constexpr std::size_t kLeastCapacity = std::size_t{4} << 10;

    explicit BlockReader(input::Source& source);

    // The buffer a reading of `source` from `offset` needs: when the source knows its size,
    // the bytes left and one more (to see the end in the same read), at most kCapacity; else
    // kCapacity; at least kLeastCapacity. A short input so costs no large buffer.
    static std::size_t CapacityFor(const input::Source& source, int64_t offset);

    // Makes at least `count` bytes (at most kCapacity / 2) available from Current(), or all
    // that is left; false when no byte is left. Moves the buffered bytes, so pointers taken
    // before the call are no longer valid.
    bool Ensure(std::size_t count);
    const char* Current() const { return cur_; }
    const char* End() const { return end_; }
    // Takes the bytes up to `to`, which lies between Current() and End().
    void Advance(const char* to) { cur_ = to; }
    // Offset of Current() in the source.
    int64_t Tell() const { return offset_ + (cur_ - buffer_.get()); }

    // True once the source has no more bytes to give (all that is left is buffered).
    bool SourceEnded() const { return ended_; }
    // True once a read failed; the input then ends there. Error() says why.
    bool Failed() const { return failed_; }
    std::string Error() const { return source_.Error(); }

  private:
    // A source longer than it said: twice the room, up to kCapacity.
    void Grow();

    input::Source& source_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    int64_t offset_ = 0;  // Offset of buffer_[0] in the source.
    const char* cur_;
    const char* end_;
    bool ended_ = false;  // The source has no more bytes.
    bool failed_ = false;
};

}  // namespace records
