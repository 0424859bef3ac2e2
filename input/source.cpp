#include "input/source.h"

#include <cerrno>
#include <cstring>

namespace input {

std::ptrdiff_t Source::ReadAt(char*, std::size_t, std::int64_t) {
    SetError(std::strerror(ESPIPE));
    return -1;
}

}  // namespace input
