#include "input/source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace input {

std::ptrdiff_t Source::ReadAt(char*, std::size_t, std::int64_t) {
    SetError(std::strerror(ESPIPE));
    return -1;
}

std::ptrdiff_t ReadAtDescriptor(int fd, char* buffer, std::size_t n, std::int64_t offset) {
    ssize_t got;
    do {
        got = ::pread(fd, buffer, n, offset);
    } while (got < 0 && errno == EINTR);
    return got;
}

}  // namespace input
