// Runs a fuzz target's checks on its kept inputs (seeds and past findings, in the folder
// QUORVEL_FUZZ_SEEDS names) in the regular suite, without the fuzzing engine, as the test
// suite QUORVEL_FUZZ_REPLAY names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(QUORVEL_FUZZ_REPLAY, KeptInputsKeepTheInvariants) {
    const std::filesystem::path dir =
        std::filesystem::path(QUORVEL_SOURCE_DIR) / QUORVEL_FUZZ_SEEDS;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());  // Aborts on a broken invariant.
        ++inputs;
    }
    EXPECT_GE(inputs, 4);
}
