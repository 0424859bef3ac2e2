/*
 * Streams a file through one buffer that mirrors the file from block_start_ on, with cur_ and end_
 * bounding the bytes still to hand out. Forward reading drains the buffer and Refill loads the
 * block after it; a seek moves only these markers, and the backward search loads its blocks into
 * the same buffer. A failed read stays marked, and stops further refills, until the next Open.
 */
#include "sequence/byte_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

FileIdentity IdentityFromStat(const std::string& path, const struct stat& info) {
    FileIdentity identity;
    identity.path = path;
    identity.size = info.st_size;
    // Widened before multiplying so the product is 64-bit: 2 s and 5 ns give 2000000005.
    identity.modified_ns = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
}

}  // namespace

// The size is worked out twice because buffer_ is declared before capacity_, which is not yet set
// when the buffer is allocated.
ByteStream::ByteStream(size_t block_size)
    : buffer_(new char[std::max<size_t>(block_size, 1)]),
      capacity_(std::max<size_t>(block_size, 1)),
      cur_(buffer_.get()),
      end_(buffer_.get()) {}

void ByteStream::SetBlockSize(size_t bytes) {
    Close();
    // At least one byte, since a read of zero bytes would look like the end of the file.
    capacity_ = std::max<size_t>(bytes, 1);
    buffer_.reset(new char[capacity_]);
    // Close pointed these into the old buffer, which is now freed.
    cur_ = end_ = buffer_.get();
}

ByteStream::~ByteStream() { Close(); }

bool ByteStream::Open(const std::string& path) {
    Close();
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    fd_ = fd;
    // A pipe or terminal is read in order; only what is buffered can be gone back to.
    seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
    // Taken from the descriptor, so it describes the file being read even if the path is later
    // replaced.
    identity_ = IdentityFromStat(path, info);
    read_failed_ = false;
    block_start_ = 0;
    cur_ = end_ = buffer_.get();
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

// Leaves read_failed_ and identity_ alone, so both can still be asked for after closing.
void ByteStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    block_start_ = 0;
    cur_ = end_ = buffer_.get();
}

void ByteStream::Seek(int64_t offset) {
    if (offset < 0) offset = 0;
    // Stay in the buffer when the target is in it; otherwise the next read starts there.
    if (offset >= block_start_ && offset <= block_start_ + (end_ - buffer_.get())) {
        cur_ = buffer_.get() + (offset - block_start_);
        return;
    }
    if (!seekable_ && offset != Tell()) read_failed_ = true;
    // Nothing is read yet: the empty buffer makes Tell() return the offset, and Refill starts
    // there.
    block_start_ = offset;
    cur_ = end_ = buffer_.get();
}

bool ByteStream::Refill() {
    if (fd_ < 0 || read_failed_) return false;
    // The buffer is used up here, so this is the offset just past its last valid byte.
    const int64_t next = Tell();
    ssize_t got;
    do {
        got = seekable_ ? ::pread(fd_, buffer_.get(), capacity_, next)
                        : ::read(fd_, buffer_.get(), capacity_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) read_failed_ = true;
    block_start_ = next;
    cur_ = buffer_.get();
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
        // The line runs on past this block; using it up makes Fill load the next.
        cur_ = end_;
    }
}

int64_t ByteStream::FindLast(char byte, int64_t from, int64_t to) {
    if (!seekable_) {
        read_failed_ = true;
        return -1;
    }
    while (to > from) {
        const int64_t buffered_end = block_start_ + (end_ - buffer_.get());
        // With 4-byte blocks, searching [0, 10) loads 6..10, then 2..6, then 0..2, unless a hit
        // ends it sooner.
        if (to - 1 < block_start_ || to > buffered_end) {
            // Buffer the block that ends at `to`.
            const int64_t first = std::max(from, to - static_cast<int64_t>(capacity_));
            size_t filled = 0;
            const size_t wanted = static_cast<size_t>(to - first);
            while (filled < wanted) {
                const ssize_t got = ::pread(fd_, buffer_.get() + filled, wanted - filled,
                                            first + static_cast<int64_t>(filled));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;
                filled += static_cast<size_t>(got);
            }
            block_start_ = first;
            end_ = buffer_.get() + filled;
            // Loading moves the read position to the block's end, so a caller must Seek before
            // reading on.
            cur_ = end_;
            // The range was expected to exist, so coming up short counts as a failed read.
            if (filled < wanted) {
                read_failed_ = true;
                return -1;
            }
        }
        const int64_t low = std::max(from, block_start_);
        const char* const base = buffer_.get();
        const void* hit =
            ::memrchr(base + (low - block_start_), byte, static_cast<size_t>(to - low));
        if (hit != nullptr) return block_start_ + (static_cast<const char*>(hit) - base);
        to = low;
    }
    return -1;
}

FileIdentity ByteStream::IdentityOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        // Its size stays -1, which tells it from a file that could be examined.
        FileIdentity none;
        none.path = path;
        return none;
    }
    return IdentityFromStat(path, info);
}
