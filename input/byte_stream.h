// Reads one source front to back in large blocks, with 64-bit byte positions and seeks, so
// inputs of any size stream through a fixed buffer (no larger than a short source). Bytes are taken
// as stored: a CR is an ordinary byte here (the readers above treat it as a blank) and Ctrl-Z ends
// nothing. No Qt; one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "input/file_identity.h"
#include "input/source.h"

using input::FileIdentity;

class ByteStream {
  public:
    // Large enough that a read costs next to nothing per byte, small enough to stay in the
    // processor's cache between the copy from the page cache and the scan.
    static constexpr size_t kDefaultBlockSize = size_t{1} << 16;

    // Reads in blocks of `block_size` bytes.
    explicit ByteStream(size_t block_size = kDefaultBlockSize);
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;
    ~ByteStream();

    // Reads `source` from its start; false (and nothing open) when there is none.
    bool Open(std::unique_ptr<input::Source> source);
    void Close();
    // Reads the `size` bytes at `bytes` in place, as an input of its own that starts at
    // offset 0 and is seekable within them; nothing is copied, so the bytes must stay while
    // the stream reads them. Replaces whatever was open.
    void View(const char* bytes, size_t size);
    bool IsOpen() const { return source_ != nullptr; }
    // False for a pipe or terminal, which can only be read in order.
    bool Seekable() const { return seekable_; }
    // The source while open, to ask for its name, error or current identity.
    const input::Source* source() const { return source_.get(); }
    // True once a read failed; the stream then behaves as if the file had ended.
    bool ReadFailed() const { return read_failed_; }
    // Marks a read as failed, for a reader that read the source through ReadAt.
    void MarkReadFailed() { read_failed_ = true; }
    // Reads up to `n` bytes at `offset` straight from the open seekable source, as
    // input::Source::ReadAt does, leaving the buffer and Tell() alone. Several threads may
    // call it at once while nothing else reads the stream. A failure is not marked here.
    std::ptrdiff_t ReadAt(char* buffer, size_t n, int64_t offset);
    // The identity of the open source, taken when it was opened.
    const FileIdentity& Identity() const { return identity_; }
    // True when the open source's size or modification time moved since it was opened: what
    // was read is then no consistent state of the file.
    bool SourceChanged() const;

    // Position of the next byte that Get would return.
    int64_t Tell() const { return block_start_ + (cur_ - block_); }
    // Moves to `offset` (at most the end of the file). On a pipe only a move within the
    // buffer works; any other marks the read as failed.
    void Seek(int64_t offset);

    // The next byte, or -1 at the end of the file.
    int Get() {
        if (cur_ == end_ && !Refill()) return -1;
        return static_cast<unsigned char>(*cur_++);
    }
    // The next byte without taking it, or -1 at the end of the file.
    int Peek() {
        if (cur_ == end_ && !Refill()) return -1;
        return static_cast<unsigned char>(*cur_);
    }
    // Takes every byte up to and including the next line feed (or to the end of the file).
    void SkipLine();
    // Offset of the last `byte` in [from, to), or -1. Reads backwards from `to`, keeping what
    // it read buffered, so that a search continued below it and a Seek into it read nothing
    // again.
    int64_t FindLast(char byte, int64_t from, int64_t to);

    // The bytes buffered from Tell() on, refilling when none are left; empty at the end of
    // the file. Advance(n) takes n of them.
    bool Fill() { return cur_ != end_ || Refill(); }
    const char* Current() const { return cur_; }
    const char* BlockEnd() const { return end_; }
    void Advance(const char* to) { cur_ = to; }

    // Reads in blocks of `bytes` (at least 1; fewer for a source known to be shorter) from
    // the next Open on. Tests use tiny blocks to put block ends inside every token.
    void SetBlockSize(size_t bytes);

  private:
    bool Refill();

    std::unique_ptr<input::Source> source_;
    bool seekable_ = true;  // False for a pipe: reads go in order, no seek leaves the buffer.
    bool read_failed_ = false;
    FileIdentity identity_;
    size_t block_size_;
    // Allocated by Open, at most block_size_ bytes.
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    int64_t block_start_ = 0;  // File offset of block_[0].
    const char* block_;        // The bytes at hand: buffer_, or the bytes viewed.
    const char* cur_;          // Next byte to hand out.
    const char* end_;          // End of the valid bytes in block_.
};
