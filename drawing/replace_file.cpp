#include "drawing/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool Fail(ReplaceFileError* error, bool writing, int number) {
    if (error != nullptr) *error = ReplaceFileError{writing, std::strerror(number)};
    return false;
}

// Writes every byte to `fd`; false with errno set when one write fails.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

// The file that `path` names once every link is followed; `path` itself when it names no
// file yet (or a link that leads nowhere, which is then replaced).
std::string Target(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

// The permissions a new file gets from the process's umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteInPlace(const std::string& target, std::string_view bytes, ReplaceFileError* error) {
    // O_NONBLOCK: a FIFO with no reader refuses at once instead of waiting for one.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(error, false, errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!WriteAll(fd, bytes)) {
        const int number = errno;
        ::close(fd);
        return Fail(error, true, number);
    }
    if (::close(fd) != 0) return Fail(error, true, errno);
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, ReplaceFileError* error) {
    const std::string target = Target(path);
    struct stat info;
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return Fail(error, false, EISDIR);
    if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(target, bytes, error);

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, false, errno);
    // A replaced file keeps its permissions; a new one gets the usual ones.
    const mode_t mode = exists ? (info.st_mode & 07777) : NewFileMode();
    bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int number = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        number = errno;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        number = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return Fail(error, true, number);
    }
    return true;
}
