#include <dlfcn.h>

#include <filesystem>

#include "cli/picture_writer.h"

namespace cli {
namespace {

constexpr char kModuleFile[] = "quorvel-cli-pictures.so";

struct LoadedWriter {
    PictureFileWriter writer = nullptr;
    std::string reason;  // Why there is no writer.
};

// The folder of the running program, with every link resolved; empty when unknown.
std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

// Looks for the module beside the program (the build tree), then at its installed place
// relative to the program. A module that is found but cannot be loaded is not passed over:
// its own reason is the answer. The module stays loaded until the program ends.
LoadedWriter Load() {
    LoadedWriter loaded;
    const std::filesystem::path folder = ProgramFolder();
    if (folder.empty()) {
        loaded.reason = "the program's own folder is not known";
        return loaded;
    }
    for (const std::filesystem::path& place : {folder, folder / QUORVEL_PICTURE_MODULE_PLACE}) {
        const std::filesystem::path path = place / kModuleFile;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            loaded.reason = dlerror();
            std::error_code error;
            if (std::filesystem::exists(path, error)) return loaded;
            continue;
        }
        const auto entry =
            reinterpret_cast<PictureFileWriter (*)()>(dlsym(module, kPictureModuleEntry));
        if (entry == nullptr) {
            loaded.reason = dlerror();
            return loaded;
        }
        loaded.writer = entry();
        return loaded;
    }
    return loaded;
}

}  // namespace

PictureFileWriter PictureWriter(std::string& reason) {
    static const LoadedWriter loaded = Load();
    if (loaded.writer == nullptr) reason = loaded.reason;
    return loaded.writer;
}

}  // namespace cli
