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
#define QUORVEL_AVX2_INLINE __attribute__((target("avx2,bmi,bmi2,popcnt"), always_inline)) inline

// 32 bytes of a line, and which of them are new: a short line is padded with blanks, and the
// last 32 bytes of a longer one are read again from its end, the bytes already taken left out.
struct Block {
    __m256i v;
    uint32_t take;
    const char* at;  // The byte of bit 0.
    alignas(32) char padded[32];
};

QUORVEL_AVX2_INLINE bool NextBlock(const char*& p, const char* begin, const char* end,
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

// The bytes of [p, end), fewer than 32, followed by blanks.
QUORVEL_AVX2_INLINE __m256i Padded(const char* p, const char* end) {
    alignas(32) char padded[32];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, p, static_cast<std::size_t>(end - p));
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(padded));
}

// The last bytes of a line after its whole blocks: so few that reading 32 bytes again from
// the line's end costs more than taking them one by one.
constexpr std::ptrdiff_t kShortTail = 8;

// Each byte's class as a set of bits, one per rectangle of high and low half-bytes, so that
// two table look-ups and an and give them all.
enum : uint8_t {
    kControlBlank = 0x01,  // Tab, LF, VT, FF, CR: 0x09 to 0x0d.
    kSpace = 0x02,         // 0x20.
    kLetterAtoO = 0x04,    // 0x41 to 0x4f and 0x61 to 0x6f.
    kLetterPtoZ = 0x08,    // 0x50 to 0x5a.
    kHighAscii = 0x10,     // 0x70 to 0x7f.
    kBaseACG = 0x20,       // a, c, g, A, C, G.
    kBaseT = 0x40,         // t, T.
    kBlankBits = kControlBlank | kSpace,
    kBaseBits = kBaseACG | kBaseT,
};

QUORVEL_AVX2_INLINE __m256i LowHalf(__m256i v) {
    return _mm256_and_si256(v, _mm256_set1_epi8(0x0f));
}

// Byte i: the class bits of byte i; 0 for a byte that is neither a blank nor a byte a base
// group may begin with (97 to 127, A to Z). Every base is also such a byte.
QUORVEL_AVX2_INLINE __m256i ClassesOf(__m256i v, __m256i low) {
    constexpr char kL = kLetterAtoO, kP = kLetterPtoZ, kH = kHighAscii;
    const __m256i by_high = _mm256_setr_epi8(
        kControlBlank, 0, kSpace, 0, kL | kBaseACG, kP | kBaseT, kL | kBaseACG, kH | kBaseT, 0, 0,
        0, 0, 0, 0, 0, 0, kControlBlank, 0, kSpace, 0, kL | kBaseACG, kP | kBaseT, kL | kBaseACG,
        kH | kBaseT, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i by_low = _mm256_setr_epi8(
        kSpace | kP | kH, kL | kP | kH | kBaseACG, kL | kP | kH, kL | kP | kH | kBaseACG,
        kL | kP | kH | kBaseT, kL | kP | kH, kL | kP | kH, kL | kP | kH | kBaseACG, kL | kP | kH,
        kControlBlank | kL | kP | kH, kControlBlank | kL | kP | kH, kControlBlank | kL | kH,
        kControlBlank | kL | kH, kControlBlank | kL | kH, kL | kH, kL | kH, kSpace | kP | kH,
        kL | kP | kH | kBaseACG, kL | kP | kH, kL | kP | kH | kBaseACG, kL | kP | kH | kBaseT,
        kL | kP | kH, kL | kP | kH, kL | kP | kH | kBaseACG, kL | kP | kH,
        kControlBlank | kL | kP | kH, kControlBlank | kL | kP | kH, kControlBlank | kL | kH,
        kControlBlank | kL | kH, kControlBlank | kL | kH, kL | kH, kL | kH);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0f));
    return _mm256_and_si256(_mm256_shuffle_epi8(by_high, high), _mm256_shuffle_epi8(by_low, low));
}

// Bit i for byte i: its class has none of `bits`.
QUORVEL_AVX2_INLINE uint32_t Without(__m256i classes, uint8_t bits) {
    const __m256i masked = _mm256_and_si256(classes, _mm256_set1_epi8(static_cast<char>(bits)));
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(masked, _mm256_setzero_si256())));
}
QUORVEL_AVX2_INLINE uint32_t NonBlank(__m256i classes) { return Without(classes, kBlankBits); }
QUORVEL_AVX2_INLINE uint32_t Bases(__m256i classes) { return ~Without(classes, kBaseBits); }
// Neither a blank nor a byte a base group may begin with.
QUORVEL_AVX2_INLINE uint32_t Unusual(__m256i classes) {
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(classes, _mm256_setzero_si256())));
}
QUORVEL_AVX2_INLINE uint32_t LineFeeds(__m256i v) {
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
}

// Byte i: the code of byte i when it is a base (0 to 3 in any case). The low half-byte of a,
// c, g, t is that of A, C, G, T: 1, 3, 7, 4.
QUORVEL_AVX2_INLINE __m256i Codes(__m256i low) {
    const __m256i codes = _mm256_setr_epi8(0, 0, 0, 2, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           2, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    return _mm256_shuffle_epi8(codes, low);
}

// The codes of 32 bytes, two bits per byte: bits 2i and 2i + 1 hold the code of byte i.
QUORVEL_AVX2_INLINE uint64_t Pack(__m256i codes) {
    // Byte j of each 128-bit half holds the codes of its bytes 4j to 4j + 3, which the first
    // four bytes of each half then gather, and the first eight bytes of all.
    const __m256i pairs = _mm256_maddubs_epi16(codes, _mm256_set1_epi16(0x0401));
    const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00100001));
    const __m256i gathered = _mm256_shuffle_epi8(
        quads, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4,
                                8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i joined =
        _mm256_permutevar8x32_epi32(gathered, _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(joined)));
}

// GroupsLineEnd token by token, 32 bytes at a time: for lines that hold bytes no group may
// begin with, where it matters which token they stand in.
const char* GroupsLineEndByTokens(const char* p, const char* end) QUORVEL_AVX2;
const char* GroupsLineEndByTokens(const char* p, const char* end) {
    uint32_t carry = 1;  // The token at p is a group whatever it holds.
    for (; end - p >= 32; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i classes = ClassesOf(v, LowHalf(v));
        const uint32_t line_feeds = LineFeeds(v);
        const uint32_t in_token = NonBlank(classes);
        const uint32_t wrong = in_token & ~((in_token << 1) | carry) & Unusual(classes);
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

// A line with no byte that is neither a blank nor a byte a group may begin with has the
// layout whatever its tokens; only other lines are looked at token by token.
const char* GroupsLineEndAvx2(const char* p, const char* end) QUORVEL_AVX2;
const char* GroupsLineEndAvx2(const char* p, const char* end) {
    uint32_t unusual = 0;
    for (const char* q = p; end - q >= 32; q += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const uint32_t line_feeds = LineFeeds(v);
        const uint32_t these = Unusual(ClassesOf(v, LowHalf(v)));
        if (line_feeds != 0) {
            unusual |= these & ((line_feeds & -line_feeds) - 1);
            if (unusual == 0) return q + std::countr_zero(line_feeds);
            break;
        }
        unusual |= these;
        if (unusual != 0) break;
    }
    return GroupsLineEndByTokens(p, end);
}

// The sums CountCharacters keeps, in registers until its end: the bases with each bit of
// their code set (g 1 and t 3 have bit 0, c 2 and t bit 1), and those with both.
struct Tally {
    int64_t chars = 0;
    int64_t bases = 0;
    int64_t bit0 = 0;
    int64_t bit1 = 0;
    int64_t both = 0;
    Counts ToCounts() const {
        Counts counts;
        counts.chars = chars;
        counts.by_code = {bases - bit0 - bit1 + both, bit0 - both, bit1 - both, both};
        return counts;
    }
};

QUORVEL_AVX2_INLINE void AddCharacters(__m256i v, uint32_t take, Tally& tally) {
    const __m256i low = LowHalf(v);
    const __m256i classes = ClassesOf(v, low);
    const uint32_t bases = Bases(classes) & take;
    const __m256i codes = Codes(low);
    // The codes' two bits, each moved to the top of its byte.
    const uint32_t bit0 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(codes, 7)));
    const uint32_t bit1 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(codes, 6)));
    tally.chars += std::popcount(NonBlank(classes) & take);
    tally.bases += std::popcount(bases);
    tally.bit0 += std::popcount(bases & bit0);
    tally.bit1 += std::popcount(bases & bit1);
    tally.both += std::popcount(bases & bit0 & bit1);
}

Counts CountCharactersAvx2(const char* p, const char* end) QUORVEL_AVX2;
Counts CountCharactersAvx2(const char* p, const char* end) {
    Tally tally;
    if (p == end) return tally.ToCounts();
    if (end - p < 32) {
        AddCharacters(Padded(p, end), (1u << (end - p)) - 1, tally);
        return tally.ToCounts();
    }
    for (; end - p >= 32; p += 32)
        AddCharacters(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), ~0u, tally);
    if (end - p > kShortTail) {
        AddCharacters(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32)),
                      ~0u << (32 - (end - p)), tally);
    } else {
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            const bool base = cls <= char_class::kT;
            tally.chars += cls < char_class::kBlank;
            tally.bases += base;
            tally.bit0 += base && (cls & 1) != 0;
            tally.bit1 += base && (cls & 2) != 0;
            tally.both += cls == char_class::kT;
        }
    }
    return tally.ToCounts();
}

QUORVEL_AVX2_INLINE int BasesIn(__m256i v, uint32_t take) {
    return std::popcount(Bases(ClassesOf(v, LowHalf(v))) & take);
}

int64_t CountBasesAvx2(const char* p, const char* end) QUORVEL_AVX2;
int64_t CountBasesAvx2(const char* p, const char* end) {
    if (p == end) return 0;
    if (end - p < 32) return BasesIn(Padded(p, end), (1u << (end - p)) - 1);
    int64_t bases = 0;
    for (; end - p >= 32; p += 32)
        bases += BasesIn(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), ~0u);
    if (end - p > kShortTail)
        bases += BasesIn(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32)),
                         ~0u << (32 - (end - p)));
    else
        bases += CountBasesBytes(p, end);
    return bases;
}

// TileWordsBytes out of line, so that the 32-byte loops around it keep their values in
// registers.
[[gnu::noinline]] void TileBytesApart(const char* first, std::ptrdiff_t count, int64_t* counts,
                                      Tiling& tiling) {
    TileWordsBytes(first, first + count, counts, tiling);
}

// A tiling in progress, for words of W bits (at most 12). The bases of up to kMostBlocks
// blocks are packed two bits each into a stream of their own, which does not wait for the
// words before; the words are then read from it, past the bases left over before it, four at
// a time (eight when they fit in 64 bits), each into its own lane, so that the number of words
// decides only how often one loop turns. The stream is written and read in whole aligned 64-bit
// words, so that each read is handed the value of one write.
template <unsigned W>
class Tiler {
  public:
    static constexpr int kMostBlocks = 4;
    // 64-bit words of the stream: those of kMostBlocks blocks and one past them.
    static constexpr int kStreamWords = kMostBlocks + 2;

    Tiler(int64_t* counts, const Tiling& tiling, uint64_t* stream)
        : counts_(counts), stream_(stream) {
        Load(tiling);
    }
    void Store(Tiling& tiling) const {
        tiling.code = static_cast<unsigned>(pending_);
        tiling.bits = bits_;
        tiling.lane = lane_;
    }

    // Adds the bases `bases` (bit i: byte i) of 32 bytes whose half-bytes are `low`.
    QUORVEL_AVX2_INLINE void AddBlock(__m256i low, uint32_t bases) {
        uint64_t select = _pdep_u64(bases, 0x5555555555555555u);
        select |= select << 1;
        AddPiece(_pext_u64(Pack(Codes(low)), select),
                 2 * static_cast<unsigned>(std::popcount(bases)));
    }
    // Adds the bases of the `count` bytes from `first`, at most kShortTail of them, one by one,
    // when they are all bases or blanks; false, adding nothing, when some are not.
    QUORVEL_AVX2_INLINE bool AddBytes(const char* first, int count) {
        uint64_t piece = 0;
        unsigned piece_bits = 0;
        bool other = false;
        for (int i = 0; i < count; ++i) {
            const uint8_t cls = char_class::ClassOf(first[i]);
            const bool base = cls <= char_class::kT;
            piece |= uint64_t{base ? cls : 0u} << piece_bits;
            piece_bits += 2 * base;
            other |= cls == char_class::kOther;
        }
        if (other) return false;
        AddPiece(piece, piece_bits);
        return true;
    }
    // Appends `piece_bits` bits, at most 64.
    QUORVEL_AVX2_INLINE void AddPiece(uint64_t piece, unsigned piece_bits) {
        acc_ |= piece << acc_bits_;
        stream_[filled_] = acc_;
        // The bits that did not fit go to the next word.
        const uint64_t rest = (piece >> 1) >> (63 - acc_bits_);
        const bool full = acc_bits_ + piece_bits >= 64;
        acc_ = full ? rest : acc_;
        filled_ += full;
        acc_bits_ = (acc_bits_ + piece_bits) % 64;
    }
    // Counts the words the stream completes and keeps the bases after them; at least every
    // kMostBlocks blocks.
    QUORVEL_AVX2_INLINE void CountWords() {
        stream_[filled_] = acc_;
        stream_[filled_ + 1] = 0;
        const unsigned before = bits_;  // The bits of the first word from before the stream.
        const unsigned total = before + 64 * filled_ + acc_bits_;
        const unsigned words = total / W;
        constexpr uint64_t kMask = (uint64_t{1} << W) - 1;
        // Words read from one 64 bits of the stream: a multiple of the four lanes.
        constexpr unsigned kGroup = 8 * W <= 64 ? 8 : 4;
        if (words == 0) {
            pending_ |= stream_[0] << before;
        } else {
            ++counts_[((pending_ | stream_[0] << before) & kMask) * 4 + lane_];
            // The lanes of the second word on, in turn.
            int64_t* const lanes[4] = {counts_ + ((lane_ + 1) & 3), counts_ + ((lane_ + 2) & 3),
                                       counts_ + ((lane_ + 3) & 3), counts_ + lane_};
            unsigned at = W - before;  // The stream's bit where the second word begins.
            unsigned left = words - 1;
            for (; left >= kGroup; left -= kGroup, at += kGroup * W) {
                const uint64_t group = Bits(at);
#pragma GCC unroll 8
                for (unsigned i = 0; i < kGroup; ++i)
                    ++lanes[i % 4][((group >> (i * W)) & kMask) * 4];
            }
            const uint64_t last = Bits(at);
#pragma GCC unroll 8
            for (unsigned i = 0; i + 1 < kGroup; ++i)
                if (left > i) ++lanes[i % 4][((last >> (i * W)) & kMask) * 4];
            pending_ = Bits(words * W - before);
        }
        lane_ = (lane_ + words) & 3;
        bits_ = total - words * W;
        pending_ = _bzhi_u64(pending_, bits_);
        acc_ = 0;
        acc_bits_ = 0;
        filled_ = 0;
    }
    // The `count` bytes from `first` by the byte path.
    QUORVEL_AVX2_INLINE void TakeBytes(const char* first, std::ptrdiff_t count) {
        CountWords();
        // A tiling of its own, so that this one's members stay in registers.
        Tiling tiling{W, 0, 0, 0, 0};
        Store(tiling);
        TileBytesApart(first, count, counts_, tiling);
        skipped_ += tiling.skipped;
        Load(tiling);
    }
    int64_t skipped() const { return skipped_; }

  private:
    void Load(const Tiling& tiling) {
        pending_ = tiling.code;
        bits_ = tiling.bits;
        lane_ = tiling.lane;
    }
    // 64 bits of the stream from bit `at`.
    uint64_t Bits(unsigned at) const {
        const unsigned shift = at % 64;
        const uint64_t low = stream_[at / 64];
        const uint64_t high = stream_[at / 64 + 1];
        return (low >> shift) | ((high << 1) << (63 - shift));
    }
    int64_t* const counts_;
    uint64_t pending_;  // The bits of the word begun before the stream, first base lowest.
    unsigned bits_;
    unsigned lane_;
    int64_t skipped_ = 0;
    uint64_t* const stream_;
    uint64_t acc_ = 0;  // The stream's word being written.
    unsigned acc_bits_ = 0;
    unsigned filled_ = 0;  // Words of the stream written whole.
};

template <unsigned W>
void TileWordsAvx2(const char* p, const char* end, int64_t* counts, Tiling& tiling) QUORVEL_AVX2;
template <unsigned W>
void TileWordsAvx2(const char* p, const char* end, int64_t* counts, Tiling& tiling) {
    const char* const begin = p;
    uint64_t stream[Tiler<W>::kStreamWords];
    Tiler<W> tiler(counts, tiling, stream);
    Block block;
    int blocks = 0;
    for (;;) {
        // The last few bytes one by one rather than a block read again from the end.
        if (end - p <= kShortTail) {
            if (p < end && !tiler.AddBytes(p, static_cast<int>(end - p)))
                tiler.TakeBytes(p, end - p);
            break;
        }
        NextBlock(p, begin, end, block);
        const __m256i low = LowHalf(block.v);
        const __m256i classes = ClassesOf(block.v, low);
        const uint32_t chars = NonBlank(classes) & block.take;
        const uint32_t bases = Bases(classes) & block.take;
        if (chars == bases) {
            tiler.AddBlock(low, bases);
            if (++blocks == Tiler<W>::kMostBlocks) {
                tiler.CountWords();
                blocks = 0;
            }
        } else {
            // Some character is no base: this block byte by byte. The new bytes of a block
            // are consecutive.
            tiler.TakeBytes(block.at + std::countr_zero(block.take), std::popcount(block.take));
            blocks = 0;
        }
    }
    tiler.CountWords();
    tiler.Store(tiling);
    tiling.skipped += tiler.skipped();
}

// GroupsLineEnd and then TileWords up to the line feed it finds, in one pass over the line:
// each block is classified once, checked and packed into the stream, which touches no counter
// until the line feed is found. A line of bases and blanks only has the layout whatever its
// tokens; lines longer than the stream, lines near `end` and lines with other characters take
// the two calls.
template <unsigned W>
const char* TileLineAvx2(const char* p, const char* end, int64_t* counts,
                         Tiling& tiling) QUORVEL_AVX2;
template <unsigned W>
const char* TileLineAvx2(const char* p, const char* end, int64_t* counts, Tiling& tiling) {
    uint64_t stream[Tiler<W>::kStreamWords];
    Tiler<W> tiler(counts, tiling, stream);
    const char* const last = p + 32 * (Tiler<W>::kMostBlocks - 1);
    for (const char* q = p; end - q >= 32 && q <= last; q += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const uint32_t line_feeds = LineFeeds(v);
        // A line feed among the first few bytes: they are cheaper one by one.
        if (line_feeds != 0 && std::countr_zero(line_feeds) <= kShortTail) {
            if (!tiler.AddBytes(q, std::countr_zero(line_feeds))) break;
            tiler.CountWords();
            tiler.Store(tiling);
            return q + std::countr_zero(line_feeds);
        }
        const __m256i low = LowHalf(v);
        const __m256i classes = ClassesOf(v, low);
        const uint32_t before = (line_feeds & -line_feeds) - 1;  // All bytes when there is none.
        const uint32_t bases = Bases(classes) & before;
        // A character other than a base or a blank, a byte no group may begin with among them,
        // leaves the line to the two calls.
        if (((NonBlank(classes) & before) ^ bases) != 0) break;
        tiler.AddBlock(low, bases);
        if (line_feeds != 0) {
            tiler.CountWords();
            tiler.Store(tiling);
            return q + std::countr_zero(line_feeds);
        }
    }
    const char* const line_feed = GroupsLineEndAvx2(p, end);
    if (line_feed != nullptr) TileWordsAvx2<W>(p, line_feed, counts, tiling);
    return line_feed;
}

using TileWordsFunction = void (*)(const char*, const char*, int64_t*, Tiling&);
using TileLineFunction = const char* (*)(const char*, const char*, int64_t*, Tiling&);

// The 32-byte tilings by word length, for words of 1 to 6 bases.
constexpr TileWordsFunction kTileWords[] = {TileWordsAvx2<2>, TileWordsAvx2<4>,  TileWordsAvx2<6>,
                                            TileWordsAvx2<8>, TileWordsAvx2<10>, TileWordsAvx2<12>};
constexpr TileLineFunction kTileLine[] = {TileLineAvx2<2>, TileLineAvx2<4>,  TileLineAvx2<6>,
                                          TileLineAvx2<8>, TileLineAvx2<10>, TileLineAvx2<12>};
constexpr unsigned kMostVectorisedBits = 12;
bool VectorisedLength(unsigned word_bits) {
    return word_bits >= 2 && word_bits <= kMostVectorisedBits && word_bits % 2 == 0;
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
    if (Vectorised() && VectorisedLength(tiling.word_bits))
        return kTileWords[tiling.word_bits / 2 - 1](p, end, counts, tiling);
#endif
    TileWordsBytes(p, end, counts, tiling);
}

namespace {

const char* TileLineByCalls(const char* p, const char* end, int64_t* counts, Tiling& tiling) {
    const char* const line_feed = GroupsLineEnd(p, end);
    if (line_feed != nullptr) TileWords(p, line_feed, counts, tiling);
    return line_feed;
}

}  // namespace

LineTiler LineTilerFor(unsigned word_bits) {
#ifdef QUORVEL_LINE_SCAN_AVX2
    if (Vectorised() && VectorisedLength(word_bits)) return kTileLine[word_bits / 2 - 1];
#else
    (void)word_bits;
#endif
    return TileLineByCalls;
}

const char* TileLine(const char* p, const char* end, int64_t* counts, Tiling& tiling) {
    return LineTilerFor(tiling.word_bits)(p, end, counts, tiling);
}

}  // namespace line_scan
