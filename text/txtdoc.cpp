#include "text/txtdoc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <thread>

#include "text/parallel_word_count.h"
#include "text/word_scan.h"

namespace {

// Bytes read from the file at a time.
constexpr std::size_t kReadChunk = 256 * 1024;

using word_scan::ClassOf;
using word_scan::EndOfToken;
using word_scan::kCtrlZ;
using word_scan::kWhiteSpace;

// Powers of 13 modulo 65536: kPowersOf13[k] is 13^k.
constexpr std::array<std::uint16_t, Token::kKept> kPowersOf13 = [] {
    std::array<std::uint16_t, Token::kKept> powers{};
    std::uint16_t power = 1;
    for (std::uint16_t& p : powers) {
        p = power;
        power = static_cast<std::uint16_t>(13u * power);
    }
    return powers;
}();

// The bucket number of a word: index = 13 * index + (c - 97) for every letter c, in 16-bit
// unsigned arithmetic (it wraps at 65536 and is never negative), then modulo 500. Unrolled,
// that is the sum of (c - 97) * 13^k over the letters, k counted from the last one: the
// products are independent of each other, so they do not wait for one another.
std::uint16_t BucketOf(std::string_view word) {
    std::uint32_t index = 0;
    if (word.size() <= kPowersOf13.size()) {
        const std::size_t last = word.size() - 1;
        for (std::size_t i = 0; i < word.size(); ++i) {
            index += (static_cast<unsigned char>(word[i]) - 97u) * kPowersOf13[last - i];
        }
    } else {
        for (const char c : word) index = 13u * index + static_cast<unsigned char>(c) - 97u;
    }
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(index) % CTxtDoc::kBuckets);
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
    // Several threads give the same ranking; the allocation seam and a pending memory
    // failure keep the one-thread read, whose calls and stops the seam's users count on.
    const bool parallel = ThreadsToUse() > 1 && !before_allocation && Flag_Memory == 1;
    std::vector<WordCounter::Entry> ranked;
    bool read = true;
    if (parallel) {
        try {
            read = parallel_word_count::CountAndRank(*fp, ThreadsToUse(), chunk_bytes, BucketOf,
                                                     kRankedRows, ranked);
        } catch (const std::bad_alloc&) {
            Flag_Memory = 0;
        }
    } else {
        read = read_tokens();
    }
    m_InputChanged = read && !(fp->CurrentIdentity() == fp->Identity());
    close_file();
    if (read && Flag_Memory == 1 && !parallel) finish_counting();
    if (!read) {
        m_OpenFailed = true;
    } else if (Flag_Memory == 1) {
        if (parallel) {
            fill_rows(ranked);
        } else {
            sort_word();
        }
        if (Flag_Memory == 1) m_ready = 1;
    } else {
        free_array();
    }
}

void CTxtDoc::close_file() { fp.reset(); }

int CTxtDoc::ThreadsToUse() const {
    if (threads > 0) return threads;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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
    if (word_scan::CleanWord(point)) ins_array();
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
    std::vector<WordCounter::Entry> ranked;
    try {
        ranked = word_counts.Ranked(kRankedRows);
    } catch (const std::bad_alloc&) {
        for (names& row : array_names) row.app = 0;
        Flag_Memory = 0;
        return;
    }
    fill_rows(ranked);
}

void CTxtDoc::fill_rows(const std::vector<WordCounter::Entry>& ranked) {
    for (names& row : array_names) row.app = 0;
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
    const std::size_t unallocated = std::string().capacity();
    for (names& row : array_names) {
        row.app = 0;
        // Only a word that took memory of its own has any to give back.
        if (row.word.capacity() > unallocated) {
            std::string().swap(row.word);
        } else {
            row.word.clear();
        }
    }
}

void CTxtDoc::run_allocation_hook() {
    if (before_allocation) before_allocation();
}
