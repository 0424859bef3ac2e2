// A source of input bytes: a file, standard input, memory, a decompressor over another
// source, or a spooled copy. Every reader in the program takes its bytes from a Source and
// never knows where they come from; only this layer opens files. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "input/file_identity.h"

namespace input {

class Source {
  public:
    virtual ~Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Reads up to `n` bytes from the current position into `buffer`: the count read, 0 at
    // the end, -1 on a read error (Error() then says why).
    virtual std::ptrdiff_t Read(char* buffer, std::size_t n) = 0;
    // True when ReadAt works: a regular file or memory; false for a pipe or a stream.
    virtual bool Seekable() const { return false; }
    // Reads up to `n` bytes at `offset` without moving Read's position. Requires Seekable().
    virtual std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset);
    // The identity of what was opened, taken when it was opened (size -1 when unknown).
    virtual FileIdentity Identity() const { return FileIdentity{name_}; }
    // The identity as it is now, to tell whether the input changed while it was read.
    virtual FileIdentity CurrentIdentity() const { return Identity(); }

    // The name to show in messages: the path, or "-" for standard input.
    const std::string& Name() const { return name_; }
    // Why the last read failed, in the system's words; empty while none has.
    std::string Error() const {
        std::lock_guard lock(error_mutex_);
        return error_;
    }

  protected:
    explicit Source(std::string name) : name_(std::move(name)) {}
    // Threads that read one source at different offsets may fail at once, so the reason is
    // kept under a lock.
    void SetError(std::string reason) {
        std::lock_guard lock(error_mutex_);
        error_ = std::move(reason);
    }

  private:
    std::string name_;
    mutable std::mutex error_mutex_;
    std::string error_;
};

// A source that reads at any offset: Read takes the bytes at its own position and moves it
// past them, so a backend only has to say how to read at an offset.
class SeekableSource : public Source {
  public:
    std::ptrdiff_t Read(char* buffer, std::size_t n) final {
        const std::ptrdiff_t got = ReadAt(buffer, n, position_);
        if (got > 0) position_ += got;
        return got;
    }
    bool Seekable() const final { return true; }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override = 0;

  protected:
    using Source::Source;

  private:
    std::int64_t position_ = 0;  // Offset of the next Read.
};

// Reads up to `n` bytes at `offset` of the descriptor `fd`, again when a signal interrupts
// the read: the count read, 0 at the end, -1 on an error (errno says which).
std::ptrdiff_t ReadAtDescriptor(int fd, char* buffer, std::size_t n, std::int64_t offset);

// The result of opening an input: a source, or the reason it could not be had.
struct Opened {
    std::unique_ptr<Source> source;
    std::string error;  // Why, in a few words ("Is a directory"); empty on success.
    explicit operator bool() const { return source != nullptr; }
};

// Opens what documents read by path. The documents take one of these so that the command
// line can hand them standard input or one record of a file; the windows use OpenFile.
using Opener = std::function<Opened(const std::string& path)>;

}  // namespace input
