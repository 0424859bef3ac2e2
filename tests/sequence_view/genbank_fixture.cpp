/*
 * Generates repeatable bases, writes them out as sequence files and reads files back byte for
 * byte. Only the folder map in FreshTestDir keeps state between calls; the other functions depend
 * on their arguments and the disk alone.
 */
#include "genbank_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "tests/support/temp_folder.h"

std::filesystem::path WriteGenBank(const std::filesystem::path& path, const std::string& bases) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "LOCUS       TEST_SEQ   " << bases.size() << " bp    DNA     linear\n"
        << "DEFINITION  Test sequence written by the sequence window's tests.\n"
        << "ORIGIN\n";
    // Positions count from 1, so 70 bases give lines numbered 1 and 61, the second holding one
    // group. Empty input writes no base lines.
    for (std::size_t line = 0; line < bases.size(); line += 60) {
        char number[24];
        std::snprintf(number, sizeof number, "%9zu", line + 1);
        out << number;
        for (std::size_t group = line; group < bases.size() && group < line + 60; group += 10) {
            out << ' ' << bases.substr(group, 10);
        }
        out << '\n';
    }
    out << "//\n";
    return path;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, just like an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string MixedBases(int count) {
    std::string bases;
    unsigned state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        // Bits 16 and 17 pick the base because the lowest bits of such a generator repeat quickly.
        bases += "acgt"[(state >> 16) & 3];
    }
    return bases;
}

std::filesystem::path FreshTestDir(const std::string& name) {
    // One folder per name for the life of the process, removed when it ends.
    static std::map<std::string, std::unique_ptr<TempFolder>> folders;
    auto& folder = folders[name];
    if (folder == nullptr) folder = std::make_unique<TempFolder>("quorvel-" + name);
    // Files from an earlier call with the same name are gone after this.
    for (const auto& entry : std::filesystem::directory_iterator(folder->path()))
        std::filesystem::remove_all(entry.path());
    return folder->path();
}
