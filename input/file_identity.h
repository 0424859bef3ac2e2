// What tells one state of a file from another: a zoom must not reuse positions recorded for
// another file, or for this file before it was rewritten; a scan that ends on a file whose
// identity moved read a file that changed under it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace input {

struct FileIdentity {
    std::string path;
    int64_t size = -1;  // -1: unknown (a pipe, memory, or a file that cannot be examined).
    int64_t modified_ns = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity that `info` (from stat or fstat) gives the file at `path`.
FileIdentity IdentityFromStat(const std::string& path, const struct stat& info);

// The identity of the file at `path` as it is now; size -1 when it cannot be examined.
FileIdentity IdentityOf(const std::string& path);

}  // namespace input
