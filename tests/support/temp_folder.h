// A fresh folder for a test's files under the tests' temporary folder (testing::TempDir(),
// which follows TMPDIR), removed with everything in it when the object goes. Test runs of
// several checkouts share that temporary folder at the same time, so no fixed name is safe.
// Header only, for tests with or without the GUI.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TempFolder {
  public:
    explicit TempFolder(const std::string& stem = "quorvel-test") {
        std::string pattern =
            (std::filesystem::path(testing::TempDir()) / (stem + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};
