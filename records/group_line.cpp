#include "records/group_line.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVEL_GROUP_LINE_AVX2 1
#endif

namespace records {
namespace {

// The byte path, the definition of every result.
bool CountUsualGroupsBytes(const char* groups, const char* end, LetterCounts& counts) {
    uint8_t others = 0;
    const uint8_t* const u = reinterpret_cast<const uint8_t*>(groups);
    const size_t n = static_cast<size_t>(end - groups);
    for (size_t i = 1; i < n; ++i) {
        // Sums of tests that exclude each other, not one test of a set, which the compiler
        // would make a wide bit mask that no vector holds.
        const uint8_t before = u[i - 1];
        const uint8_t c = u[i];
        const uint8_t after_space = static_cast<uint8_t>(before == ' ') +
                                    static_cast<uint8_t>(static_cast<uint8_t>(before - 9) < 5);
        const uint8_t space =
            static_cast<uint8_t>(c == ' ') + static_cast<uint8_t>(static_cast<uint8_t>(c - 9) < 5);
        const uint8_t group = static_cast<uint8_t>(static_cast<uint8_t>(c - 97) < 31) +
                              static_cast<uint8_t>(static_cast<uint8_t>(c - 'A') < 26);
        others |= static_cast<uint8_t>(after_space & static_cast<uint8_t>(space ^ 1) &
                                       static_cast<uint8_t>(group ^ 1));
    }
    if (others) return false;
    CountLetters(groups, end, counts);
    return true;
}

#ifdef QUORVEL_GROUP_LINE_AVX2

#define QUORVEL_AVX2 __attribute__((target("avx2,popcnt")))

// Bit i set when byte i of `v` is at most `top` once `low` is taken from it.
QUORVEL_AVX2 inline uint32_t InRange(__m256i v, char low, char top) {
    const __m256i shifted = _mm256_sub_epi8(v, _mm256_set1_epi8(low));
    return static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, _mm256_set1_epi8(top)), shifted)));
}

QUORVEL_AVX2 inline uint32_t Equal(__m256i v, char c) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}

// Counts and the bytes that break the layout, summed over blocks of 32 bytes.
struct Sums {
    int64_t bases = 0, n = 0, letters = 0, others = 0, digits = 0;
    uint32_t breaks = 0;  // Bytes that begin a token unlike a group.
};

// Adds the bytes of `v` whose bits are set in `keep`; `check` (within `keep`) marks the bytes
// that may not begin a token unlike a group; bit 0 of `space_before` says whether the byte
// before the block is a blank or a line feed.
QUORVEL_AVX2 inline uint32_t AddBlock(__m256i v, uint32_t keep, uint32_t check,
                                      uint32_t space_before, Sums& sums) {
    const uint32_t space = Equal(v, ' ') | InRange(v, 9, 4);
    const __m256i folded = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
    const uint32_t letter = InRange(folded, 'a', 25);
    const uint32_t n = Equal(folded, 'n');
    const uint32_t base =
        Equal(folded, 'a') | Equal(folded, 'c') | Equal(folded, 'g') | Equal(folded, 't');
    const uint32_t group = InRange(v, 97, 30) | InRange(v, 'A', 25);
    const uint32_t after_space = (space << 1) | space_before;
    sums.breaks |= after_space & ~space & ~group & check;
    sums.bases += std::popcount(base & keep);
    sums.n += std::popcount(n & keep);
    sums.letters += std::popcount(letter & keep);
    sums.others += std::popcount(~(letter | space) & keep);
    sums.digits += std::popcount(InRange(v, '0', 9) & keep);
    return space >> 31;
}

QUORVEL_AVX2 bool CountUsualGroupsAvx2(const char* line, const char* groups, const char* end,
                                       LetterCounts& counts) {
    if (end - line < 32) return CountUsualGroupsBytes(groups, end, counts);
    Sums sums;
    const char* at = groups;
    // The token at `groups` is a group whatever it holds: its first byte is not checked.
    uint32_t space_before = 0;
    uint32_t first_check = ~1u;
    for (; end - at >= 32; at += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        space_before = AddBlock(v, ~0u, first_check, space_before, sums);
        first_check = ~0u;
    }
    if (at < end) {
        // The last 32 bytes of the line read again, the bytes already taken left out; the
        // byte before each new one is in the block.
        const unsigned taken = static_cast<unsigned>(32 - (end - at));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32));
        const uint32_t keep = ~0u << taken;
        AddBlock(v, keep, keep & (first_check << taken), 0, sums);
    }
    if (sums.breaks) return false;
    counts.bases += sums.bases;
    counts.n += sums.n;
    counts.letters += sums.letters;
    counts.other_bytes += sums.others;
    counts.digits += sums.digits;
    return true;
}

bool Avx2Available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

#else

bool Avx2Available() { return false; }

#endif

std::atomic<bool> vectorised{Avx2Available()};

}  // namespace

bool GroupLineVectorised() { return vectorised.load(std::memory_order_relaxed); }

void SetGroupLineVectorised(bool on) {
    vectorised.store(on && Avx2Available(), std::memory_order_relaxed);
}

bool CountUsualGroups(const char* line, const char* groups, const char* end, LetterCounts& counts) {
#ifdef QUORVEL_GROUP_LINE_AVX2
    if (GroupLineVectorised()) return CountUsualGroupsAvx2(line, groups, end, counts);
#endif
    (void)line;
    return CountUsualGroupsBytes(groups, end, counts);
}

}  // namespace records
