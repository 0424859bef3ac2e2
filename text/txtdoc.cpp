#include "text/txtdoc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Bytes read from the file at a time.
constexpr std::size_t kReadChunk = 256 * 1024;

constexpr char kCtrlZ = 26;                              // Ends a text file.
constexpr std::uint64_t kEvery = 0x0101010101010101ULL;  // Times a byte: that byte everywhere.

enum ByteClass : unsigned char { kTokenByte, kWhiteSpace, kEndOfInput };

constexpr std::array<unsigned char, 256> kByteClass = [] {
    std::array<unsigned char, 256> table{};
    table.fill(kTokenByte);
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = kWhiteSpace;
    table[kCtrlZ] = kEndOfInput;
    return table;
}();

unsigned char ClassOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

// The first byte from `p` on that is white space or Ctrl-Z; one must follow, and 8 bytes
// past it must be readable. White space and Ctrl-Z are below 0x21, so a word-wide test finds
// candidates eight bytes at a time (its lowest flagged byte is exact).
const char* EndOfToken(const char* p) {
    for (;;) {
        std::uint64_t bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        const std::uint64_t low = (bytes - kEvery * 0x21) & ~bytes & (kEvery * 0x80);
        if (low == 0) {
            p += 8;
            continue;
        }
        p += std::countr_zero(low) / 8;
        if (ClassOf(*p) != kTokenByte) return p;
        ++p;  // Another control byte: part of the token.
    }
}

// Bit 7 of each byte of `folded` (bytes already or-ed with 0x20) is set where the byte is a
// letter a to z. Or-ing 0x20 maps A to Z onto a to z and no other byte into that range.
std::uint64_t LetterBits(std::uint64_t folded) {
    const std::uint64_t low7 = folded & (kEvery * 0x7f);
    const std::uint64_t from_a = low7 + kEvery * (0x80 - 'a');      // Bit 7 set from 'a' on.
    const std::uint64_t past_z = low7 + kEvery * (0x80 - 'z' - 1);  // Bit 7 set past 'z'.
    return from_a & ~past_z & ~folded & (kEvery * 0x80);
}

// 97 * (1 + 13 + ... + 13^(n-1)) for a word of n letters: what hash_func's subtraction of
// 97 from every letter adds up to.
constexpr auto kLetterOffsets = [] {
    std::array<std::uint32_t, Token::kKept + 1> offsets{};
    std::uint32_t power = 1;
    for (std::size_t n = 1; n <= Token::kKept; ++n) {
        offsets[n] = offsets[n - 1] + 97 * power;
        power *= 13;
    }
    return offsets;
}();

bool IsEdgeMark(char c) { return c == '.' || c == ',' || c == '"' || c == '\''; }

}  // namespace

CTxtDoc::CTxtDoc()
    : word_counts([this] { run_allocation_hook(); }),
      read_buffer_(kReadChunk + 1 + Token::kBytes) {}

void CTxtDoc::ReadFile() {
    BeginWaitCursor();
    m_ready = 0;
    m_OpenFailed = false;
    free_array();
    // Binary mode: the bytes are taken as they are. A carriage return is white space and a
    // Ctrl-Z is found by the tokenizer, which is all that text mode ever changed.
    fp = std::fopen(m_FileName.c_str(), "rb");
    if (fp == nullptr) {
        m_OpenFailed = true;
    } else {
        try {
            count_and_rank();
        } catch (...) {
            // Not a memory failure: it passes on, but the file and the counter are let go.
            close_file();
            free_strc();
            EndWaitCursor();
            throw;
        }
        free_strc();
    }
    EndWaitCursor();
    UpdateAllViews(nullptr, 0);
}

void CTxtDoc::count_and_rank() {
    const bool read = read_tokens();
    close_file();
    if (read && Flag_Memory == 1) finish_counting();
    if (!read) {
        m_OpenFailed = true;
    } else if (Flag_Memory == 1) {
        sort_word();
        if (Flag_Memory == 1) m_ready = 1;
    } else {
        free_array();
    }
}

void CTxtDoc::close_file() {
    if (fp != nullptr) std::fclose(fp);
    fp = nullptr;
}

bool CTxtDoc::read_tokens() {
    std::setvbuf(fp, nullptr, _IONBF, 0);  // Our own big reads need no second buffer.
    bool in_token = false;
    for (;;) {
        const std::size_t got = std::fread(read_buffer_.data(), 1, kReadChunk, fp);
        if (got == 0) break;
        const char* p = read_buffer_.data();
        const char* const end = p + got;
        read_buffer_[got] = kCtrlZ;  // Stops both scans below at the end of the bytes read.
        for (;;) {
            if (!in_token) {
                while (ClassOf(*p) == kWhiteSpace) ++p;
                if (p == end) break;
                if (*p == kCtrlZ) return true;
                const char* const start = p;
                p = EndOfToken(p);
                point.assign_padded(start, p - start);
            } else {
                const char* const start = p;
                p = EndOfToken(p);
                point.append(start, p - start);
            }
            in_token = p == end;  // The token may go on in the next chunk.
            if (in_token) break;
            if (!take_token() || *p == kCtrlZ) return true;
        }
    }
    if (std::ferror(fp)) return false;
    if (in_token) take_token();
    return true;
}

bool CTxtDoc::take_token() {
    // After a memory failure the token just read is not examined.
    if (Flag_Memory != 1) return false;
    check_letters();
    return true;
}

void CTxtDoc::check_letters() {
    const std::size_t length = point.size();
    // The limit applies to the raw token, before any trimming.
    if (length == 0 || length > WordCounter::kMaxWordLength) return;
    // A whole run of leading marks goes, but only one trailing mark: the byte before that
    // one is part of the word and has to be a letter.
    if (IsEdgeMark(point[0])) {
        std::size_t first = 1;
        while (first < length && IsEdgeMark(point[first])) ++first;
        if (first == length) return;
        point.erase_front(first);
    }
    if (IsEdgeMark(point[point.size() - 1])) point.truncate(point.size() - 1);
    // Eight bytes at a time: each must be a letter, and becomes its lower-case form.
    bool word = true;
    for (std::size_t k = 0; k * 8 < point.size(); ++k) {
        const std::uint64_t folded = point.word(k) | kEvery * 0x20;
        word &= (LetterBits(folded) & point.mask(k)) == (kEvery * 0x80 & point.mask(k));
        point.word(k) = folded & point.mask(k);
    }
    if (!word) return;
    hash_func();
    ins_array();
}

void CTxtDoc::hash_func() {
    // index = 13 * index + (c - 97) for every letter c, computed as the same polynomial in 13
    // four letters a step (their products do not wait on each other) and with the 97s taken
    // off at the end. Taken modulo 65536 once: 32-bit unsigned arithmetic wraps at a multiple
    // of it, so the result is the same as with a 16-bit value at every step.
    const std::string_view word = point.view();
    const auto byte = [&word](std::size_t i) -> std::uint32_t {
        return static_cast<unsigned char>(word[i]);
    };
    std::uint32_t value = 0;
    std::size_t i = 0;
    for (; i + 4 <= word.size(); i += 4) {
        value = value * 28561 + byte(i) * 2197 + byte(i + 1) * 169 + byte(i + 2) * 13 + byte(i + 3);
    }
    for (; i < word.size(); ++i) value = value * 13 + byte(i);
    value -= kLetterOffsets[word.size()];
    index = static_cast<std::uint16_t>(value);
    // The remainder of the unsigned 16-bit value: never negative.
    index = static_cast<std::uint16_t>(index % kBuckets);
}

void CTxtDoc::ins_array() {
    try {
        word_counts.Count(point.words(), point.size(), index);
    } catch (const std::bad_alloc&) {
        Flag_Memory = 0;
    }
}

void CTxtDoc::finish_counting() {
    try {
        word_counts.Flush();
    } catch (const std::bad_alloc&) {
        Flag_Memory = 0;
    }
}

void CTxtDoc::sort_word() {
    for (names& row : array_names) row.app = 0;
    std::vector<WordCounter::Entry> ranked;
    try {
        ranked = word_counts.Ranked(kRankedRows);
    } catch (const std::bad_alloc&) {
        Flag_Memory = 0;
        return;
    }
    for (std::size_t j = 0; j < ranked.size(); ++j) {
        // A row whose word cannot be copied keeps its count and has no word.
        array_names[j].app = ranked[j].app;
        try {
            run_allocation_hook();
            array_names[j].word.assign(ranked[j].word());
        } catch (const std::bad_alloc&) {
            Flag_Memory = 0;
            return;
        }
    }
}

void CTxtDoc::free_strc() { word_counts.Clear(); }

void CTxtDoc::free_array() {
    for (names& row : array_names) {
        row.app = 0;
        std::string().swap(row.word);
    }
}

void CTxtDoc::run_allocation_hook() {
    if (before_allocation) before_allocation();
}
