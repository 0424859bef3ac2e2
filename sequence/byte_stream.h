// Reads one file front to back in large blocks, with 64-bit byte positions and seeks, so
// files of any size stream through a fixed buffer. Bytes are taken as stored: a CR is an
// ordinary byte here (the readers above treat it as a blank) and Ctrl-Z ends nothing.
// No Qt; one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What tells one state of a file from another: a zoom must not reuse positions recorded for
// another file, or for this file before it was rewritten.
struct FileIdentity {
    std::string path;
    int64_t size = -1;
    int64_t modified_ns = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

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

    // Opens `path` for reading; false when it cannot be opened or is a directory.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // False for a pipe or terminal, which can only be read in order.
    bool Seekable() const { return seekable_; }
    // True once a read failed; the stream then behaves as if the file had ended.
    bool ReadFailed() const { return read_failed_; }
    // The identity of the open file, taken when it was opened.
    const FileIdentity& Identity() const { return identity_; }

    // Position of the next byte that Get would return.
    int64_t Tell() const { return block_start_ + (cur_ - buffer_.get()); }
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

    // Reads in blocks of `bytes` (at least 1) from the next Open on. Tests use tiny blocks to
    // put block ends inside every token.
    void SetBlockSize(size_t bytes);

    // Identity of the file at `path` as it is now; size -1 when it cannot be examined.
    static FileIdentity IdentityOf(const std::string& path);

  private:
    bool Refill();

    int fd_ = -1;
    bool seekable_ = true;  // False for a pipe: reads go in order, no seek leaves the buffer.
    bool read_failed_ = false;
    FileIdentity identity_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_;
    int64_t block_start_ = 0;  // File offset of buffer_[0].
    const char* cur_;          // Next byte to hand out.
    const char* end_;          // End of the valid bytes in buffer_.
};
