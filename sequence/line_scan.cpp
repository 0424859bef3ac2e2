#include "sequence/line_scan.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "sequence/char_class.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVEL_LINE_SCAN_AVX2 1
#endif

namespace line_scan {
namespace {

// The byte path, the definition of every result.

const char* GroupsLineEndFrom(const char* p, const char* end, bool after_token) {
    for (; p < end; ++p) {
        if (*p == '\n') return p;
        const bool in_token = !char_class::IsBlank(*p);
        if (in_token && !after_token && !char_class::StartsGroup(*p)) return nullptr;
        after_token = in_token;
    }
    return nullptr;
}

const char* GroupsLineEndBytes(const char* p, const char* end) {
    return GroupsLineEndFrom(p, end, true);  // The token at p is a group whatever it holds.
}

Counts CountCharactersBytes(const char* p, const char* end) {
    Counts counts;
    for (; p < end; ++p) {
        const uint8_t cls = char_class::ClassOf(*p);
        if (cls >= char_class::kBlank) continue;
        ++counts.chars;
        if (cls <= char_class::kT) ++counts.by_code[cls];
    }
    return counts;
}

int64_t CountBasesBytes(const char* p, const char* end) {
    int64_t bases = 0;
    for (; p < end; ++p) bases += char_class::ClassOf(*p) <= char_class::kT;
    return bases;
}

void TileWordsBytes(const char* p, const char* end, int64_t* counts, Tiling& tiling) {
    unsigned code = tiling.code;
    unsigned bits = tiling.bits;
    unsigned lane = tiling.lane;
    for (; p < end; ++p) {
        const uint8_t cls = char_class::ClassOf(*p);
        if (cls > char_class::kT) {
            tiling.skipped += cls == char_class::kOther;
            continue;
        }
        code |= unsigned{cls} << bits;
        bits += 2;
        if (bits == tiling.word_bits) {
            ++counts[code * 4 + lane];
            lane = (lane + 1) & 3;
            code = 0;
            bits = 0;
        }
    }
    tiling.code = code;
    tiling.bits = bits;
    tiling.lane = lane;
}

#ifdef QUORVEL_LINE_SCAN_AVX2

#define QUORVEL_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

// 32 bytes of a line, and which of them are new: a short line is padded with blanks, and the
// last 32 bytes of a longer one are read again from its end, the bytes already taken left out.
struct Block {
    __m256i v;
    uint32_t take;
    const char* at;  // The byte of bit 0.
    alignas(32) char padded[32];
};

QUORVEL_AVX2 inline bool NextBlock(const char*& p, const char* begin, const char* end,
                                   Block& block) {
    if (p >= end) return false;
    if (end - p >= 32) {
        block.at = p;
        block.take = ~0u;
        p += 32;
    } else if (end - begin >= 32) {
        block.at = end - 32;
        block.take = ~0u << (32 - (end - p));
        p = end;
    } else {
        std::memset(block.padded, ' ', sizeof block.padded);
        std::memcpy(block.padded, p, static_cast<std::size_t>(end - p));
        block.v = _mm256_load_si256(reinterpret_cast<const __m256i*>(block.padded));
        block.take = (1u << (end - p)) - 1;
        block.at = p;
        p = end;
        return true;
    }
    block.v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.at));
    return true;
}

// Bit i for byte i: not a blank (blank, tab, LF, VT, FF, CR).
QUORVEL_AVX2 inline uint32_t NonBlank(__m256i v) {
    const __m256i from_tab = _mm256_sub_epi8(v, _mm256_set1_epi8(9));
    const __m256i control =
        _mm256_cmpeq_epi8(_mm256_min_epu8(from_tab, _mm256_set1_epi8(4)), from_tab);
    const __m256i space = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '));
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(control, space)));
}

// The low half-byte of a, c, g, t is that of A, C, G, T: 1, 3, 7, 4.
QUORVEL_AVX2 inline __m256i LowHalf(__m256i v) {
    return _mm256_and_si256(v, _mm256_set1_epi8(0x0f));
}

// Bit i: byte i is one of a, c, g, t, A, C, G, T.
QUORVEL_AVX2 inline uint32_t Bases(__m256i v, __m256i low) {
    const __m256i letters =
        _mm256_setr_epi8(0, 'a', 0, 'c', 't', 0, 0, 'g', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'c',
                         't', 0, 0, 'g', 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i lower = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(lower, _mm256_shuffle_epi8(letters, low))));
}

// Byte i: the code of byte i when it is a base (0 to 3 in any case).
QUORVEL_AVX2 inline __m256i Codes(__m256i low) {
    const __m256i codes = _mm256_setr_epi8(0, 0, 0, 2, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           2, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    return _mm256_shuffle_epi8(codes, low);
}

const char* GroupsLineEndAvx2(const char* p, const char* end) QUORVEL_AVX2;
const char* GroupsLineEndAvx2(const char* p, const char* end) {
    uint32_t carry = 1;  // The token at p is a group whatever it holds.
    for (; end - p >= 32; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const uint32_t line_feeds = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
        const uint32_t in_token = NonBlank(v);
        const __m256i high_ascii = _mm256_cmpgt_epi8(v, _mm256_set1_epi8(96));
        const __m256i capital = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(64)),
                                                 _mm256_cmpgt_epi8(_mm256_set1_epi8(91), v));
        const uint32_t starts_group =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(high_ascii, capital)));
        uint32_t wrong = in_token & ~((in_token << 1) | carry) & ~starts_group;
        if (line_feeds != 0) {
            const uint32_t before = (line_feeds & -line_feeds) - 1;  // The bytes before it.
            return (wrong & before) != 0 ? nullptr : p + std::countr_zero(line_feeds);
        }
        if (wrong != 0) return nullptr;
        carry = in_token >> 31;
    }
    // The last bytes, fewer than a block, one by one.
    return GroupsLineEndFrom(p, end, carry != 0);
}

Counts CountCharactersAvx2(const char* p, const char* end) QUORVEL_AVX2;
Counts CountCharactersAvx2(const char* p, const char* end) {
    const char* const begin = p;
    Counts counts;
    Block block;
    while (NextBlock(p, begin, end, block)) {
        const __m256i low = LowHalf(block.v);
        const uint32_t chars = NonBlank(block.v) & block.take;
        const uint32_t bases = Bases(block.v, low) & block.take;
        const __m256i codes = Codes(low);
        // The codes' two bits, each moved to the top of its byte.
        const uint32_t bit0 =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(codes, 7)));
        const uint32_t bit1 =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(codes, 6)));
        const int t = std::popcount(bases & bit0 & bit1);
        const int c = std::popcount(bases & bit1 & ~bit0);
        const int g = std::popcount(bases & bit0 & ~bit1);
        counts.chars += std::popcount(chars);
        counts.by_code[0] += std::popcount(bases) - t - c - g;
        counts.by_code[1] += g;
        counts.by_code[2] += c;
        counts.by_code[3] += t;
    }
    return counts;
}

int64_t CountBasesAvx2(const char* p, const char* end) QUORVEL_AVX2;
int64_t CountBasesAvx2(const char* p, const char* end) {
    const char* const begin = p;
    int64_t bases = 0;
    Block block;
    while (NextBlock(p, begin, end, block))
        bases += std::popcount(Bases(block.v, LowHalf(block.v)) & block.take);
    return bases;
}

void TileWordsAvx2(const char* p, const char* end, int64_t* counts, Tiling& tiling) QUORVEL_AVX2;
void TileWordsAvx2(const char* p, const char* end, int64_t* counts, Tiling& tiling) {
    const char* const begin = p;
    const unsigned word_bits = tiling.word_bits;
    const uint64_t word_mask = (uint64_t{1} << word_bits) - 1;
    uint64_t pending = tiling.code;  // The bases not yet in a word, first base lowest.
    unsigned pending_bits = tiling.bits;
    unsigned lane = tiling.lane;
    Block block;
    while (NextBlock(p, begin, end, block)) {
        const __m256i low = LowHalf(block.v);
        const uint32_t chars = NonBlank(block.v) & block.take;
        const uint32_t bases = Bases(block.v, low) & block.take;
        if (chars != bases) {
            // Some character is no base: this block byte by byte.
            tiling.code = static_cast<unsigned>(pending);
            tiling.bits = pending_bits;
            tiling.lane = lane;
            // The new bytes of a block are consecutive.
            const char* const first = block.at + std::countr_zero(block.take);
            TileWordsBytes(first, first + std::popcount(block.take), counts, tiling);
            pending = tiling.code;
            pending_bits = tiling.bits;
            lane = tiling.lane;
            continue;
        }
        // Two bits per byte: byte j of each 128-bit half holds the codes of its bytes 4j to
        // 4j + 3, which the first four bytes then gather.
        const __m256i pairs = _mm256_maddubs_epi16(Codes(low), _mm256_set1_epi16(0x0401));
        const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00100001));
        const __m256i gathered = _mm256_shuffle_epi8(
            quads, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,
                                    4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        const uint32_t halves[2] = {
            static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(gathered))),
            static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(gathered, 1)))};
        for (int half = 0; half < 2; ++half) {
            const uint32_t these = (bases >> (16 * half)) & 0xffff;
            if (these == 0) continue;
            uint32_t select = _pdep_u32(these, 0x55555555u);
            select |= select << 1;
            pending |= uint64_t{_pext_u32(halves[half], select)} << pending_bits;
            pending_bits += 2 * static_cast<unsigned>(std::popcount(these));
            while (pending_bits >= word_bits) {
                ++counts[(pending & word_mask) * 4 + lane];
                lane = (lane + 1) & 3;
                pending >>= word_bits;
                pending_bits -= word_bits;
            }
        }
    }
    tiling.code = static_cast<unsigned>(pending);
    tiling.bits = pending_bits;
    tiling.lane = lane;
}

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

std::atomic<bool> vectorised{ProcessorHasAvx2()};

#else

std::atomic<bool> vectorised{false};

#endif

}  // namespace

bool Vectorised() { return vectorised.load(std::memory_order_relaxed); }

void SetVectorised(bool on) {
#ifdef QUORVEL_LINE_SCAN_AVX2
    vectorised.store(on && ProcessorHasAvx2(), std::memory_order_relaxed);
#else
    (void)on;
#endif
}

const char* GroupsLineEnd(const char* p, const char* end) {
#ifdef QUORVEL_LINE_SCAN_AVX2
    if (Vectorised()) return GroupsLineEndAvx2(p, end);
#endif
    return GroupsLineEndBytes(p, end);
}

Counts CountCharacters(const char* p, const char* end) {
#ifdef QUORVEL_LINE_SCAN_AVX2
    if (Vectorised()) return CountCharactersAvx2(p, end);
#endif
    return CountCharactersBytes(p, end);
}

int64_t CountBases(const char* p, const char* end) {
#ifdef QUORVEL_LINE_SCAN_AVX2
    if (Vectorised()) return CountBasesAvx2(p, end);
#endif
    return CountBasesBytes(p, end);
}

void TileWords(const char* p, const char* end, int64_t* counts, Tiling& tiling) {
#ifdef QUORVEL_LINE_SCAN_AVX2
    if (Vectorised()) return TileWordsAvx2(p, end, counts, tiling);
#endif
    TileWordsBytes(p, end, counts, tiling);
}

}  // namespace line_scan
