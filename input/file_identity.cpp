#include "input/file_identity.h"

namespace input {

FileIdentity IdentityFromStat(const std::string& path, const struct stat& info) {
    FileIdentity identity;
    identity.path = path;
    identity.size = info.st_size;
    identity.modified_ns = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
}

FileIdentity IdentityOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return FileIdentity{path};
    return IdentityFromStat(path, info);
}

}  // namespace input
