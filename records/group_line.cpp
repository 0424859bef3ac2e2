#include "records/group_line.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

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

const char* CountUsualLinesBytes(const char* p, const char* end, LetterCounts& counts) {
    while (p < end) {
        const char* const groups = UsualLineGroups(p, end);
        if (groups == nullptr) break;
        const void* const line_feed =
            std::memchr(groups, '\n', static_cast<std::size_t>(end - groups));
        if (line_feed == nullptr) break;
        const char* const next = static_cast<const char*>(line_feed) + 1;
        if (!CountUsualGroupsBytes(groups, next, counts)) break;
        p = next;
    }
    return p;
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

    void Add(const LetterCounts& counts) {
        bases += counts.bases;
        n += counts.n;
        letters += counts.letters;
        others += counts.other_bytes;
        digits += counts.digits;
    }
    void AddTo(LetterCounts& counts) const {
        counts.bases += bases;
        counts.n += n;
        counts.letters += letters;
        counts.other_bytes += others;
        counts.digits += digits;
    }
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
    sums.AddTo(counts);
    return true;
}

// The line at `line` counted into `sums` from `at` on, up to its line feed: `space_before`
// says whether the byte before `at` is a blank, and bit 0 of `first_check` whether the byte
// at `at` may not begin a token unlike a group. Returns the line's end, or null when there is
// no line feed before `end` (`sums` then spoilt).
QUORVEL_AVX2 inline const char* AddUsualLine(const char* line, const char* at, const char* end,
                                             uint32_t space_before, uint32_t first_check,
                                             Sums& sums) {
    const char* const groups = at;
    for (; end - at >= 32; at += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const uint32_t line_feeds = Equal(v, '\n');
        if (line_feeds != 0) {
            // The bytes up to the line feed and it.
            const uint32_t keep = line_feeds ^ (line_feeds - 1);
            AddBlock(v, keep, keep & first_check, space_before, sums);
            return at + std::countr_zero(line_feeds) + 1;
        }
        space_before = AddBlock(v, ~0u, first_check, space_before, sums);
        first_check = ~0u;
    }
    const void* const line_feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (line_feed == nullptr) return nullptr;
    const char* const next = static_cast<const char*>(line_feed) + 1;
    if (next - line < 32) {
        LetterCounts counts;
        if (!CountUsualGroupsBytes(groups, next, counts)) sums.breaks = 1;
        sums.Add(counts);
        return next;
    }
    // The last 32 bytes of the line read again, the bytes already taken left out.
    const unsigned taken = static_cast<unsigned>(32 - (next - at));
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next - 32));
    const uint32_t keep = ~0u << taken;
    AddBlock(v, keep, keep & (first_check << taken), 0, sums);
    return next;
}

// Counts into `kept` the lines from `p` on that begin before `limit`, each on its own as
// CountUsualGroups does, while they are usual; returns where the first line not taken begins.
QUORVEL_AVX2 const char* CountLinesOneByOne(const char* p, const char* end, const char* limit,
                                            Sums& kept) {
    while (p < end && p < limit) {
        Sums sums = kept;
        const char* next = nullptr;
        if (end - p >= 32) {
            // The line's opening found in its first 32 bytes: blanks, digits, blanks.
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const uint32_t line_feeds = Equal(v, '\n');
            const uint32_t blanks = (Equal(v, ' ') | InRange(v, 9, 4)) & ~line_feeds;
            const uint32_t digits = InRange(v, '0', 9);
            const unsigned number = static_cast<unsigned>(std::countr_one(blanks));
            const unsigned after_number =
                number + static_cast<unsigned>(std::countr_one(digits >> (number & 31)));
            const unsigned groups =
                after_number +
                static_cast<unsigned>(std::countr_one(blanks >> (after_number & 31)));
            if (number < 32 && after_number > number && groups > after_number && groups < 32 &&
                (line_feeds >> groups & 1) == 0) {
                // The bytes from the groups' first one on, up to the line feed if it is here.
                const uint32_t from_groups = ~0u << groups;
                const uint32_t keep =
                    line_feeds != 0 ? from_groups & (line_feeds ^ (line_feeds - 1)) : from_groups;
                // The token at the groups' first byte is a group whatever it holds.
                const uint32_t space_before = AddBlock(v, keep, keep & ~(1u << groups), 0, sums);
                next = line_feeds != 0 ? p + std::countr_zero(line_feeds) + 1
                                       : AddUsualLine(p, p + 32, end, space_before, ~0u, sums);
                if (next == nullptr || sums.breaks) break;
                kept = sums;
                p = next;
                continue;
            }
        }
        const char* const groups = UsualLineGroups(p, end);
        if (groups == nullptr) break;
        next = AddUsualLine(p, groups, end, 0, ~1u, sums);
        if (next == nullptr || sums.breaks) break;
        kept = sums;
        p = next;
    }
    return p;
}

// Bit i of each mask says what byte i of a block of 64 is.
struct PlainMasks {
    uint64_t space = 0;      // A blank or a line feed.
    uint64_t line_feed = 0;  // A line feed.
    uint64_t digit = 0;      // 0 to 9.
    uint64_t base = 0;       // a, c, g or t in either case.
};

QUORVEL_AVX2 inline uint32_t SpaceMask(__m256i v) {
    // The blank or line feed that each low half-byte could be, none where no such byte has it;
    // bytes from 128 on look up 0.
    const __m256i spaces = _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11, 12, 13, 0, 0,
                                            ' ', 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11, 12, 13, 0, 0);
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(spaces, v), v)));
}

QUORVEL_AVX2 inline uint32_t BaseMask(__m256i v) {
    // The same looked up for a, c, g, t once folded to lower case, which no byte below 32 is.
    const __m256i bases = _mm256_setr_epi8(0, 'a', 0, 'c', 't', 0, 0, 'g', 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 'a', 0, 'c', 't', 0, 0, 'g', 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i folded = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(bases, folded), folded)));
}

QUORVEL_AVX2 inline PlainMasks MasksOf(const char* p) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    auto both = [](uint32_t low_bits, uint32_t high_bits) {
        return uint64_t{low_bits} | uint64_t{high_bits} << 32;
    };
    return {both(SpaceMask(low), SpaceMask(high)), both(Equal(low, '\n'), Equal(high, '\n')),
            both(InRange(low, '0', 9), InRange(high, '0', 9)), both(BaseMask(low), BaseMask(high))};
}

// Bit i of each mask says whether byte i of the block at `p` is a letter, and whether n or N.
QUORVEL_AVX2 inline void LetterMasksOf(const char* p, uint64_t& letters, uint64_t& ns) {
    const __m256i to_lower = _mm256_set1_epi8(0x20);
    const __m256i low =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), to_lower);
    const __m256i high =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), to_lower);
    letters = uint64_t{InRange(low, 'a', 25)} | uint64_t{InRange(high, 'a', 25)} << 32;
    ns = uint64_t{Equal(low, 'n')} | uint64_t{Equal(high, 'n')} << 32;
}

// What a run of plain blocks hands from one block to the next: whether the previous block's
// last byte was a blank or line feed and whether a digit, and the carries of the two sums
// that find the event after each line feed and after each number's first digit.
struct PlainCarry {
    uint64_t space = 1, digit = 0;
    unsigned char after_line_feed = 1, after_number = 0;
};

// Whether the block of `masks` is plain, the common case: its bytes are only blanks, line
// feeds, digits and the bytes of `letters` (a/c/g/t, or every letter), and every line in it (as
// far as it lies in the block and the plain blocks before it) opens with blanks, a number of
// digits only and blanks, and goes on with tokens of `letters` only. Such lines are usual, and
// of their bytes only the letters count. `carry` is moved on only when the block is plain.
inline bool PlainBlock(const PlainMasks& m, uint64_t letters, PlainCarry& carry) {
    const uint64_t space_before = m.space << 1 | carry.space;
    const uint64_t digit_before = m.digit << 1 | carry.digit;
    const uint64_t numbers = m.digit & space_before;  // Where tokens of digits begin.
    const uint64_t groups = letters & space_before;   // Where tokens of letters begin.
    const uint64_t events = numbers | groups | m.line_feed;
    // A one added at an event that is also let through carries over the bytes between to the
    // next event, and sets it: the first event after each line feed and after each number.
    // An event of the kind added that a carry reaches is set too, and lets it go on.
    unsigned long long after_line_feeds = 0, after_numbers = 0;
    const unsigned char line_feed_carry =
        _addcarry_u64(carry.after_line_feed, ~events | m.line_feed, m.line_feed, &after_line_feeds);
    const unsigned char number_carry =
        _addcarry_u64(carry.after_number, ~events | numbers, numbers, &after_numbers);
    // One test of all that may break the rule, since blocks are nearly always plain: a byte
    // of another kind; a token of digits and letters mixed (a byte that goes on a token and is
    // a digit where the byte before is not, or the other way round); a line that does not
    // open with a number, or a number that does not open its line; a number with no group
    // after it.
    const uint64_t broken =
        ~(m.space | m.digit | letters) | (~m.space & ~space_before & (m.digit ^ digit_before)) |
        ((after_line_feeds & events) ^ numbers) | (after_numbers & events & ~groups);
    if (broken != 0) return false;
    carry = {m.space >> 63, m.digit >> 63, line_feed_carry, number_carry};
    return true;
}

// Adds `sums` to `counts` and returns `stop`.
inline const char* AddSums(const Sums& sums, LetterCounts& counts, const char* stop) {
    sums.AddTo(counts);
    return stop;
}

// Goes over the plain blocks of a/c/g/t from `at` on, adding their bases to `bases`, and
// returns where the first other block begins, or the last bytes too few for a block.
QUORVEL_AVX2 inline const char* PlainRun(const char* at, const char* end, PlainCarry& carry,
                                         int64_t& bases) {
    // Copies, which the loop keeps in registers.
    PlainCarry moved = carry;
    int64_t sum = 0;
    for (; end - at >= 64; at += 64) {
        const PlainMasks masks = MasksOf(at);
        if (!PlainBlock(masks, masks.base, moved)) break;
        sum += std::popcount(masks.base);
    }
    carry = moved;
    bases += sum;
    return at;
}

// The carry after the block at `at` when it is plain once every letter may be in its groups,
// its bases, n and letters then added to `lettered`; nothing otherwise. Blocks whose groups
// hold other letters, n above all, are common in some sequences, and cost only a look at their
// letters more.
QUORVEL_AVX2 std::optional<PlainCarry> LetterBlock(const char* at, PlainCarry carry,
                                                   Sums& lettered) {
    const PlainMasks masks = MasksOf(at);
    uint64_t letters = 0, ns = 0;
    LetterMasksOf(at, letters, ns);
    if (!PlainBlock(masks, letters, carry)) return std::nullopt;
    lettered.bases += std::popcount(masks.base);
    lettered.n += std::popcount(ns);
    lettered.letters += std::popcount(letters);
    return carry;
}

// Where the line that holds `at` begins, after plain blocks from `from` on, a line start, with
// `plain_bases` bases in those of a/c/g/t and `lettered` in the others; adds their counts
// before that line to `kept`: those after it are in a line that is to be taken again.
inline const char* KeepPlainLines(const char* from, const char* at, int64_t plain_bases,
                                  const Sums& lettered, Sums& kept) {
    const char* line = at;
    while (line > from && line[-1] != '\n') --line;
    LetterCounts partial;
    CountLetters(line, at, partial);
    kept.bases += plain_bases + lettered.bases - partial.bases;
    kept.n += lettered.n - partial.n;
    kept.letters += plain_bases + lettered.letters - partial.letters;
    return line;
}

// Bytes of plain blocks in a row that make up for the line a miss after them takes again.
constexpr std::ptrdiff_t kPlainRunThatPays = 512;

// Plain blocks taken 64 bytes at a time, and the lines of the others one by one.
QUORVEL_AVX2 const char* CountUsualLinesAvx2(const char* p, const char* end, LetterCounts& counts) {
    Sums kept;                // The lines taken one by one and those of plain blocks before `from`.
    const char* from = p;     // Where the plain blocks since the last lines taken one by one begin.
    int64_t plain_bases = 0;  // The bases of those blocks of a/c/g/t, held apart from the
    Sums lettered;            // counts of the others, to stay in a register.
    PlainCarry carry;
    unsigned misses = 0;  // Runs of plain blocks in a row too short to pay for a miss.
    const char* at = p;
    for (;;) {
        at = PlainRun(at, end, carry, plain_bases);
        if (end - at < 64) break;
        if (const std::optional<PlainCarry> next = LetterBlock(at, carry, lettered)) {
            carry = *next;
            at += 64;
            continue;
        }
        // The lines from the one this block began in taken one by one up to the block's end
        // and, where plain blocks keep missing soon, further on: a miss costs a line taken
        // twice.
        misses = at - from < kPlainRunThatPays ? misses + 1 : 0;
        const char* const line = KeepPlainLines(from, at, plain_bases, lettered, kept);
        plain_bases = 0;
        lettered = Sums{};
        const std::ptrdiff_t span = std::ptrdiff_t{64} << std::min(misses, 10u);
        const char* const limit = at + std::min(span, end - at);
        from = at = CountLinesOneByOne(line, end, limit, kept);
        if (at < limit) return AddSums(kept, counts, at);  // A line that is not usual.
        carry = PlainCarry{};
    }
    const char* const line = KeepPlainLines(from, at, plain_bases, lettered, kept);
    return AddSums(kept, counts, CountLinesOneByOne(line, end, end, kept));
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

const char* UsualLineGroups(const char* line, const char* end) {
    const char* q = line;
    while (q < end && ByteClassOf(*q) == kBlank) ++q;
    const char* const digits = q;
    while (q < end && *q >= '0' && *q <= '9') ++q;
    if (q == digits || q == end || ByteClassOf(*q) != kBlank) return nullptr;
    while (q < end && ByteClassOf(*q) == kBlank) ++q;
    if (q == end || *q == '\n') return nullptr;
    return q;
}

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

const char* CountUsualLines(const char* p, const char* end, LetterCounts& counts) {
#ifdef QUORVEL_GROUP_LINE_AVX2
    if (GroupLineVectorised()) return CountUsualLinesAvx2(p, end, counts);
#endif
    return CountUsualLinesBytes(p, end, counts);
}

}  // namespace records
