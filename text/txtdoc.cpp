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

bool IsEdgeMark(char c) { return c == '.' || c == ',' || c == '"' || c == '\''; }

// The bucket number of a word: index = 13 * index + (c - 97) for every letter c, in 16-bit
// unsigned arithmetic (it wraps at 65536 and is never negative), then modulo 500.
std::uint16_t BucketOf(std::string_view word) {
    std::uint16_t index = 0;
    for (const char c : word) {
        index = static_cast<std::uint16_t>(13u * index + static_cast<unsigned char>(c) - 97u);
    }
    return static_cast<std::uint16_t>(index % CTxtDoc::kBuckets);
}

}  // namespace

CTxtDoc::CTxtDoc()
    : word_counts([this](std::string_view word) {
          run_allocation_hook();
          return BucketOf(word);
      }),
      read_buffer_(kReadChunk + 1 + Token::kBytes) {}

void CTxtDoc::ReadFile() {
    BeginWaitCursor();
    m_ready = 0;
    m_OpenFailed = false;
    m_InputChanged = false;
    free_array();
    // The bytes are taken as they are: a carriage return is white space and a Ctrl-Z is found
    // by the tokenizer, which is all that a text-mode read would ever change.
    fp = open_input(m_FileName).source;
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
    m_InputChanged = read && !(fp->CurrentIdentity() == fp->Identity());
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
    fp.reset();
}

bool CTxtDoc::read_tokens() {
    bool in_token = false;
    for (;;) {
        const std::ptrdiff_t read = fp->Read(read_buffer_.data(), kReadChunk);
        if (read < 0) return false;
        if (read == 0) break;
        const std::size_t got = static_cast<std::size_t>(read);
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
    if (word) ins_array();
}

void CTxtDoc::hash_func() { index = BucketOf(point.view()); }

void CTxtDoc::ins_array() {
    try {
        word_counts.Count(point.words(), point.size());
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
