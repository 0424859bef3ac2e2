// Small sequence files for the sequence window's tests, written in the GenBank layout: a
// header, ORIGIN, lines of 60 bases in groups of 10 after a 9-column position number, "//";
// and what those tests share about files.
#pragma once

#include <filesystem>
#include <string>

// Writes `bases` as a sequence file at `path` (overwriting it) and returns the path.
std::filesystem::path WriteGenBank(const std::filesystem::path& path, const std::string& bases);

// `count` bases of a fixed, repeatable mixture of a, c, g and t.
std::string MixedBases(int count);

// An empty folder under the tests' temporary folder, this process's own for `name` (emptied
// on each call), removed when the process ends.
std::filesystem::path FreshTestDir(const std::string& name);

// The bytes of the file at `path`.
std::string Contents(const std::string& path);

// The window's message for a file it cannot open or read. The byte after "FI" is the letter
// thorn (U+00FE); the text ends with a blank.
inline const std::string kInvalidFile =
    "INVALID FI\xC3\xBE"
    "LENAME or FILEPATH ";
