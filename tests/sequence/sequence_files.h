// Small sequence files for the tests, written into a scratch folder of the test run.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace test_files {

// Writes `content` to a fresh file in the test process's own scratch folder (removed when the
// process ends) and returns its path.
inline std::string Write(const std::string& name, std::string_view content) {
    static const TempFolder dir("quorvel-seq");
    const std::filesystem::path path = dir / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path.string();
}

// The GenBank layout of `bases`: a header, ORIGIN, then lines numbered 1, 1 + width, ...
// (number right-aligned in 9 columns), groups of `group` bases each after one blank, "//".
inline std::string GenBank(std::string_view bases, int width = 60, int group = 10,
                           std::string_view eol = "\n") {
    std::string text;
    text += "LOCUS       TEST                 ";
    text += std::to_string(bases.size());
    text += " bp    DNA     linear   SYN 01-JAN-2026";
    text += eol;
    text += "DEFINITION  A test sequence.";
    text += eol;
    text += "ORIGIN";
    text += eol;
    for (size_t line = 0; line < bases.size(); line += static_cast<size_t>(width)) {
        char number[24];
        std::snprintf(number, sizeof number, "%9zu", line + 1);
        text += number;
        const size_t line_end = std::min(bases.size(), line + static_cast<size_t>(width));
        for (size_t g = line; g < line_end; g += static_cast<size_t>(group)) {
            text += ' ';
            text += bases.substr(g, std::min(static_cast<size_t>(group), line_end - g));
        }
        text += eol;
    }
    text += "//";
    text += eol;
    return text;
}

}  // namespace test_files
