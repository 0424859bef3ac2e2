#include "python/inputs.h"

#include "input/decompressor.h"
#include "input/memory_source.h"
#include "input/open_input.h"
#include "python/errors.h"
#include "records/format.h"

namespace pyquorvel {

std::vector<NamedSource> OpenSources(const std::vector<std::string>& paths,
                                     const std::optional<std::string>& memory,
                                     const std::string& memory_name, bool seekable) {
    std::vector<NamedSource> sources;
    if (memory) {
        std::unique_ptr<input::Source> source = input::MemorySource(memory_name, *memory);
        // Compressed bytes come out decompressed, as from a file; a decompressor cannot go
        // back, so a reader that must is given the bytes as they are.
        if (!seekable) source = input::Decompressing(std::move(source));
        sources.push_back({memory_name, std::move(source)});
        return sources;
    }
    for (const std::string& path : paths) {
        input::Opened opened = seekable ? input::OpenSeekable(path) : input::OpenInput(path);
        if (!opened) ThrowFileFailure(ErrorKind::kUnreadable, path, opened.error);
        sources.push_back({path, std::move(opened.source)});
    }
    return sources;
}

void ThrowFileFailure(ErrorKind kind, const std::string& path, const std::string& reason) {
    throw Failure(kind, FileMessage(path, input::Escaped(reason)));
}

void ThrowReadFailure(const std::string& path, const std::string& reason) {
    ThrowFileFailure(
        records::IsNoSequenceFile(reason) ? ErrorKind::kNotSequence : ErrorKind::kUnreadable, path,
        reason);
}

void ThrowChanged(const std::string& path) {
    ThrowFileFailure(ErrorKind::kChangedWhileRead, path, "changed while it was being read");
}

}  // namespace pyquorvel
