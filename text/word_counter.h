// Occurrence counts of the distinct words of one text, kept in an open-addressing hash table.
// Each word remembers its bucket number (the text document's hash_func) and the order of its
// first occurrence, which together break ties when the counts are ranked. Memory grows with
// the number of distinct words only. No Qt; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class WordCounter {
  public:
    // The longest word the counter stores; longer tokens are never words.
    static constexpr std::size_t kMaxWordLength = 20;

    // One distinct word. The text sits inline, zero-padded, so that an entry is 32 bytes and
    // comparing two words is three integer comparisons.
    struct Entry {
        std::uint64_t text[3];
        std::int32_t app;      // Occurrences so far, at least 1; stops at INT32_MAX.
        std::uint16_t bucket;  // Bucket number of the word, 0 to 499.
        std::uint8_t length;   // Bytes of the word, 1 to kMaxWordLength.

        std::string_view word() const { return {reinterpret_cast<const char*>(text), length}; }
    };

    // The count of `word`, or null when it has not been counted. The pointer stays valid
    // until the next Insert or Clear.
    std::int32_t* Find(std::string_view word);

    // Stores `word` (1 to kMaxWordLength bytes, not stored yet) with count 1 in `bucket`.
    // Throws std::bad_alloc when the table cannot grow; the counter is then unchanged.
    void Insert(std::string_view word, std::uint16_t bucket);

    // Every stored word, in the order of first occurrence.
    const std::vector<Entry>& entries() const { return entries_; }

    // Positions in entries() of the at most `limit` words with the largest counts, in rank
    // order: larger count first, then lower bucket, then earlier first occurrence. Throws
    // std::bad_alloc when it cannot get its working space.
    std::vector<std::uint32_t> Ranked(std::size_t limit) const;

    // Forgets every word and gives the table's memory back.
    void Clear();

  private:
    struct Key {
        std::uint64_t text[3];
        std::uint64_t hash;
    };
    static Key MakeKey(std::string_view word);
    // Slot of `key`: the one holding it, or the empty one where it belongs.
    std::size_t Probe(const Key& key, std::size_t length) const;
    void Grow();

    std::vector<Entry> entries_;
    // Open addressing with linear probing; a slot holds the upper half of the word's hash
    // and its position in entries_ plus one (0 marks an empty slot). At most half full.
    std::vector<std::uint64_t> slots_;
};
