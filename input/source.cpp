#include "input/source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace input {

std::ptrdiff_t Source::ReadAt(char*, std::size_t, std::int64_t) {
    SetError(std::strerror(ESPIPE));
    return -1;
}

namespace {

std::ptrdiff_t ReadOnce(int fd, char* buffer, std::size_t n, std::int64_t offset) {
    ssize_t got;
    do {
        got = ::pread(fd, buffer, n, offset);
    } while (got < 0 && errno == EINTR);
    return got;
}

constexpr std::uintptr_t kPage = 4096;

// Whether the kernel's copy of a file's cached pages into `buffer` would be slow: on some
// processors a copy whose destination lies 1 to 32 bytes past its source, modulo a page,
// runs at a third of its usual speed.
bool SlowDistance(const char* buffer, std::int64_t offset) {
    const std::uintptr_t distance =
        (reinterpret_cast<std::uintptr_t>(buffer) - static_cast<std::uintptr_t>(offset)) &
        (kPage - 1);
    return distance >= 1 && distance <= 32;
}

// Reads at a slow distance through a buffer of this thread placed 64 bytes past the source:
// the two copies then both run at full speed.
std::ptrdiff_t ReadThroughBounce(int fd, char* buffer, std::size_t n, std::int64_t offset) {
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    // Taken from the heap the first time, not from every thread's static storage.
    static thread_local std::unique_ptr<char[]> held;
    if (!held) held.reset(new char[kPiece + 2 * kPage]);
    char* const bounce =
        held.get() + (kPage - reinterpret_cast<std::uintptr_t>(held.get()) % kPage);
    std::size_t done = 0;
    while (done < n) {
        const std::int64_t at = offset + static_cast<std::int64_t>(done);
        char* const room = bounce + ((static_cast<std::uintptr_t>(at) + 64) & (kPage - 1));
        const std::size_t wanted = std::min(kPiece, n - done);
        const std::ptrdiff_t got = ReadOnce(fd, room, wanted, at);
        if (got < 0) return done > 0 ? static_cast<std::ptrdiff_t>(done) : got;
        std::memcpy(buffer + done, room, static_cast<std::size_t>(got));
        done += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < wanted) break;
    }
    return static_cast<std::ptrdiff_t>(done);
}

}  // namespace

std::ptrdiff_t ReadAtDescriptor(int fd, char* buffer, std::size_t n, std::int64_t offset) {
    if (n >= kPage && SlowDistance(buffer, offset)) return ReadThroughBounce(fd, buffer, n, offset);
    return ReadOnce(fd, buffer, n, offset);
}

}  // namespace input
