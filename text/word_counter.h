// Occurrence counts of the distinct words of one text, kept in an open-addressing hash table.
// Each word remembers its bucket number (the text document's hash_func, asked once, when the
// word is first stored) and the order of its first occurrence, which together break ties when
// the counts are ranked. Memory grows with the number of distinct words only. No Qt; one
// thread.
//
// Counting is fast on large texts because words are queued in small batches: the table slot
// of each queued word is fetched from memory ahead, while the following words are read, so a
// rare word seldom waits for memory. Everything that looks at the counts takes in the queued
// words first, so the queue is never visible.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/huge_page_allocator.h"

class WordCounter {
  public:
    // The longest word the counter stores; longer tokens are never words.
    static constexpr std::size_t kMaxWordLength = 20;

    // One distinct word, stored inline in the table: 32 bytes, so that counting a word the
    // table already holds touches a single cache line.
    struct Entry {
        char text[kMaxWordLength];  // The word, zero-padded.
        std::uint8_t length;        // Bytes of the word; 0 marks an empty slot.
        std::uint16_t bucket;       // Bucket number of the word, 0 to 499.
        std::int32_t app;           // Occurrences so far, at least 1; stops at INT32_MAX.
        std::uint32_t order;        // Number of distinct words counted before this one.

        std::string_view word() const { return {text, length}; }
    };

    // Gives the bucket number of a word that is about to be stored for the first time. An
    // exception it throws stops the count as a failed allocation would.
    using NewWord = std::function<std::uint16_t(std::string_view word)>;

    explicit WordCounter(NewWord new_word) : new_word_(std::move(new_word)) {}

    // Counts one occurrence of a word of `length` bytes (1 to kMaxWordLength); a word counted
    // for the first time starts at 1. `text` holds the word zero-padded in three little-endian
    // words. Throws std::bad_alloc when the table cannot grow (the words queued then are lost;
    // the words counted before stay).
    void Count(const std::uint64_t (&text)[3], std::size_t length) {
        Key& next = queue_[queued_];
        next = MakeKey(text, length);
        if (!slots_.empty()) {
            __builtin_prefetch(&slots_[next.hash >> shift_], 1);
        }
        if (++queued_ == kQueued) Flush();
    }

    // Takes in the queued words. Throws as Count does.
    void Flush();

    // The count of `word`, or null when it has not been counted. Takes in the queued words
    // first (and throws as Flush does). The pointer stays valid until the next Count, Flush
    // or Clear.
    std::int32_t* Find(std::string_view word);

    // Number of distinct words counted, queued words included (throws as Flush does).
    std::size_t size();

    // The at most `limit` words with the largest counts, in rank order: larger count first,
    // then lower bucket, then earlier first occurrence. Takes in the queued words first.
    // Throws std::bad_alloc when it cannot get its working space.
    std::vector<Entry> Ranked(std::size_t limit);

    // Forgets every word and gives the table's memory back.
    void Clear();

  private:
    // The word as three zero-padded little-endian words, and its hash.
    struct Key {
        std::uint64_t text[3];
        std::size_t length;
        std::uint64_t hash;
    };
    // Multiplicative hashing: the products mix every bit of the words into the high bits,
    // and the table takes its slot number from the high bits.
    static Key MakeKey(const std::uint64_t (&text)[3], std::size_t length) {
        return {{text[0], text[1], text[2]},
                length,
                (text[0] * 0x9e3779b97f4a7c15ULL + text[1]) * 0xc2b2ae3d27d4eb4fULL +
                    text[2] * 0x165667b19e3779f9ULL + length * 0x27d4eb2f165667c5ULL};
    }
    static Key MakeKey(std::string_view word);
    // The slot holding `key`, or the empty one where it belongs.
    Entry& Probe(const Key& key);
    // Stores a word that is not in the table yet.
    void Add(const Key& key);
    void Grow();

    static constexpr std::size_t kQueued = 16;

    NewWord new_word_;
    // Linear probing over a power-of-two number of slots, at most three quarters used.
    std::vector<Entry, HugePageAllocator<Entry>> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;  // 64 minus log2 of the number of slots: the hash's high bits index.
    std::array<Key, kQueued> queue_;
    std::size_t queued_ = 0;
};
