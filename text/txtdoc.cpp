#include "text/txtdoc.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>

namespace {

// Bytes read from the file at a time.
constexpr std::size_t kReadChunk = 256 * 1024;
// A token longer than a word can be is kept only this far: enough to see that it is too long.
constexpr std::size_t kTokenKept = WordCounter::kMaxWordLength + 1;

enum ByteClass : unsigned char { kTokenByte, kWhiteSpace, kEndOfInput };

constexpr std::array<unsigned char, 256> kByteClass = [] {
    std::array<unsigned char, 256> table{};
    table.fill(kTokenByte);
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = kWhiteSpace;
    table[26] = kEndOfInput;  // Ctrl-Z ends a text file.
    return table;
}();

bool IsEdgeMark(char c) { return c == '.' || c == ',' || c == '"' || c == '\''; }

}  // namespace

CTxtDoc::CTxtDoc() : read_buffer_(kReadChunk) { point.reserve(kTokenKept); }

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
        bool read = false;
        try {
            read = read_tokens();
        } catch (...) {
            std::fclose(fp);
            fp = nullptr;
            free_strc();
            EndWaitCursor();
            throw;
        }
        std::fclose(fp);
        fp = nullptr;
        if (!read) {
            m_OpenFailed = true;
        } else if (Flag_Memory == 1) {
            sort_word();
            if (Flag_Memory == 1) m_ready = 1;
        } else {
            free_array();
        }
        free_strc();
    }
    EndWaitCursor();
    UpdateAllViews(nullptr, 0);
}

bool CTxtDoc::read_tokens() {
    std::setvbuf(fp, nullptr, _IONBF, 0);  // Our own big reads need no second buffer.
    bool in_token = false;
    for (;;) {
        const std::size_t got = std::fread(read_buffer_.data(), 1, read_buffer_.size(), fp);
        if (got == 0) break;
        const auto* p = reinterpret_cast<const unsigned char*>(read_buffer_.data());
        const auto* const end = p + got;
        while (p < end) {
            if (!in_token) {
                while (p < end && kByteClass[*p] == kWhiteSpace) ++p;
                if (p == end) break;
                if (kByteClass[*p] == kEndOfInput) return true;
                in_token = true;
                point.clear();
            }
            const auto* const start = p;
            while (p < end && kByteClass[*p] == kTokenByte) ++p;
            if (point.size() < kTokenKept) {
                point.append(reinterpret_cast<const char*>(start),
                             std::min<std::size_t>(p - start, kTokenKept - point.size()));
            }
            if (p == end) break;  // The token may go on in the next chunk.
            in_token = false;
            if (!take_token() || kByteClass[*p] == kEndOfInput) return true;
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
    std::size_t length = point.size();
    // The limit applies to the raw token, before any trimming.
    bool flag = length <= WordCounter::kMaxWordLength;
    std::size_t i = 0;
    while (i < length && flag) {
        char c = point[i];
        if ((i == 0 || i == length - 1) && IsEdgeMark(c)) {
            if (i == 0) {
                // Position 0 is examined again, so a whole run of leading marks goes.
                point.erase(0, 1);
                --length;
                if (length == 0) flag = false;
            } else {
                // Only one trailing mark: the one before it was examined as an inner byte.
                point.resize(i);
                ++i;
            }
        } else {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + 32);
                point[i] = c;
            }
            ++i;
            flag = c >= 'a' && c <= 'z';
        }
    }
    if (flag) {
        hash_func();
        ins_array();
    }
}

void CTxtDoc::hash_func() {
    index = 0;
    for (const char c : point) {
        index = static_cast<std::uint16_t>(13u * index + static_cast<unsigned char>(c) - 97u);
    }
    // The remainder of the unsigned value: never negative.
    index = static_cast<std::uint16_t>(index % kBuckets);
}

void CTxtDoc::ins_array() {
    if (std::int32_t* count = word_counts.Find(point)) {
        if (*count < INT32_MAX) ++*count;  // Counts saturate instead of wrapping.
        return;
    }
    try {
        run_allocation_hook();
        word_counts.Insert(point, index);
    } catch (const std::bad_alloc&) {
        Flag_Memory = 0;
    }
}

void CTxtDoc::sort_word() {
    for (names& row : array_names) row.app = 0;
    std::vector<std::uint32_t> ranked;
    try {
        ranked = word_counts.Ranked(kRankedRows);
    } catch (const std::bad_alloc&) {
        Flag_Memory = 0;
        return;
    }
    const std::vector<WordCounter::Entry>& entries = word_counts.entries();
    for (std::size_t j = 0; j < ranked.size(); ++j) {
        const WordCounter::Entry& entry = entries[ranked[j]];
        // A row whose word cannot be copied keeps its count and has no word.
        array_names[j].app = entry.app;
        try {
            run_allocation_hook();
            array_names[j].word.assign(entry.word());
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
