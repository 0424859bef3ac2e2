#include "input/byte_stream.h"

#include <algorithm>
#include <cstring>

ByteStream::ByteStream(size_t block_size)
    : block_size_(std::max<size_t>(block_size, 1)), block_(nullptr), cur_(nullptr), end_(nullptr) {}

void ByteStream::SetBlockSize(size_t bytes) {
    Close();
    block_size_ = std::max<size_t>(bytes, 1);
}

ByteStream::~ByteStream() { Close(); }

bool ByteStream::Open(std::unique_ptr<input::Source> source) {
    Close();
    if (source == nullptr) return false;
    source_ = std::move(source);
    // A pipe or terminal is read in order; only what is buffered can be gone back to.
    seekable_ = source_->Seekable();
    identity_ = source_->Identity();
    read_failed_ = false;
    // A source shorter than a block needs a buffer of its size and one byte more, which sees
    // its end in the same read, but of a few KiB at least (or the block, if smaller), so that
    // one that grew since it was opened is not read a byte at a time. The buffer is kept
    // while the size stays.
    const size_t capacity =
        identity_.size >= 0 && static_cast<uint64_t>(identity_.size) < block_size_
            ? std::max(static_cast<size_t>(identity_.size) + 1, std::min<size_t>(block_size_, 4096))
            : block_size_;
    if (buffer_ == nullptr || capacity != capacity_) {
        buffer_.reset(new char[capacity]);
        capacity_ = capacity;
    }
    block_start_ = 0;
    block_ = cur_ = end_ = buffer_.get();
    return true;
}

// source_ stays null, so Refill returns false at end_ and the viewed bytes end as a file does;
// IsOpen() is false meanwhile.
void ByteStream::View(const char* bytes, size_t size) {
    Close();
    seekable_ = true;
    read_failed_ = false;
    identity_ = FileIdentity{};
    block_ = cur_ = bytes;
    end_ = bytes + size;
}

std::ptrdiff_t ByteStream::ReadAt(char* buffer, size_t n, int64_t offset) {
    return source_->ReadAt(buffer, n, offset);
}

bool ByteStream::SourceChanged() const {
    return source_ != nullptr && !(source_->CurrentIdentity() == identity_);
}

void ByteStream::Close() {
    source_.reset();
    block_start_ = 0;
    block_ = cur_ = end_ = buffer_.get();
}

void ByteStream::Seek(int64_t offset) {
    if (offset < 0) offset = 0;
    // Stay in the buffer when the target is in it; otherwise the next read starts there.
    if (offset >= block_start_ && offset <= block_start_ + (end_ - block_)) {
        // The end counts as inside: with 50 bytes buffered from offset 100, Seek(150) puts cur_ at
        // end_, and the next Get refills from 150.
        cur_ = block_ + (offset - block_start_);
        return;
    }
    if (!seekable_ && offset != Tell()) read_failed_ = true;
    block_start_ = offset;
    block_ = cur_ = end_ = buffer_.get();
}

bool ByteStream::Refill() {
    if (source_ == nullptr || read_failed_) return false;
    // Taken before the pointers move, since Tell() depends on them. At the end of the file or on a
    // failure the window is left empty at this same offset, so the position holds.
    const int64_t next = Tell();
    const std::ptrdiff_t got = seekable_ ? source_->ReadAt(buffer_.get(), capacity_, next)
                                         : source_->Read(buffer_.get(), capacity_);
    if (got < 0) read_failed_ = true;
    block_start_ = next;
    block_ = cur_ = buffer_.get();
    end_ = buffer_.get() + (got > 0 ? got : 0);
    return got > 0;
}

void ByteStream::SkipLine() {
    while (Fill()) {
        const void* lf = std::memchr(cur_, '\n', end_ - cur_);
        if (lf != nullptr) {
            cur_ = static_cast<const char*>(lf) + 1;
            return;
        }
        // No line feed in this block; taking all of it makes Fill load the next, so a line may
        // span several blocks.
        cur_ = end_;
    }
}

int64_t ByteStream::FindLast(char byte, int64_t from, int64_t to) {
    if (!seekable_) {
        read_failed_ = true;
        return -1;
    }
    while (to > from) {
        const int64_t buffered_end = block_start_ + (end_ - block_);
        // Load only when the byte before `to` is not at hand. With a capacity of 4, an empty
        // buffer and the range [0, 10), the blocks read are [6, 10), [2, 6) and [0, 2).
        if (to - 1 < block_start_ || to > buffered_end) {
            // Buffer the block that ends at `to`.
            const int64_t first = std::max(from, to - static_cast<int64_t>(capacity_));
            size_t filled = 0;
            const size_t wanted = static_cast<size_t>(to - first);
            while (filled < wanted) {
                const std::ptrdiff_t got = source_->ReadAt(buffer_.get() + filled, wanted - filled,
                                                           first + static_cast<int64_t>(filled));
                if (got <= 0) break;
                filled += static_cast<size_t>(got);
            }
            block_start_ = first;
            block_ = buffer_.get();
            end_ = buffer_.get() + filled;
            // A load leaves Tell() at the end of what was read, and a hit does not move it, so a
            // caller must Seek before reading on.
            cur_ = end_;
            if (filled < wanted) {
                read_failed_ = true;
                return -1;
            }
        }
        const int64_t low = std::max(from, block_start_);
        const char* const base = block_;
        const void* hit =
            ::memrchr(base + (low - block_start_), byte, static_cast<size_t>(to - low));
        if (hit != nullptr) return block_start_ + (static_cast<const char*>(hit) - base);
        // Nothing in [low, to), so the search goes on below it; once low is `from`, the loop ends.
        to = low;
    }
    return -1;
}
