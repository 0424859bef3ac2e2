// The counts of a vocabulary: UTF-8 words with how often each was seen and when it was first
// seen, kept in the order of their first occurrence. An open-addressing hash table over one
// arena of word bytes, so that counting a word already seen allocates nothing; a slot holds
// the count and the bytes of a short word itself, so that counting one reads one cache line.
// No Qt; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace analysis {

class VocabWordTable {
  public:
    // Words up to this long are also kept in their slot, so that finding one reads no arena.
    static constexpr std::size_t kShortWord = 16;

    struct Entry {
        std::uint32_t offset;  // Where the word's bytes start in the arena.
        std::uint32_t length;
        std::uint64_t hash;
        std::uint64_t first;  // The ordinal of the word's first occurrence, given by the caller.
        std::uint64_t slot;   // The slot holding the word's count.
    };

    VocabWordTable();

    // Adds `count` occurrences of `word`; `first` is kept only when the word is new.
    void Add(std::string_view word, std::uint64_t hash, std::uint64_t count, std::uint64_t first);
    void Add(std::string_view word, std::uint64_t count, std::uint64_t first);

    // Entries in the order their words were first added.
    const std::vector<Entry>& Entries() const { return entries_; }
    std::string_view Word(const Entry& entry) const {
        return {arena_.data() + entry.offset, entry.length};
    }
    std::uint64_t Count(const Entry& entry) const { return slots_[entry.slot].count; }
    std::size_t Size() const { return entries_.size(); }
    // Forgets every word, keeping the memory for the next use.
    void Clear();

    static std::uint64_t Hash(std::string_view word);

  private:
    struct alignas(32) Slot {
        // The high half of the word's hash, its length (up to 255) and its entry's index + 1;
        // 0 marks a free slot. They turn most probes of other words away.
        std::uint64_t key;
        std::uint64_t count;
        std::uint64_t head[2];  // A short word's bytes, zero-padded; zero for a longer one.
    };

    void Add(std::string_view word, const std::uint64_t (&head)[2], std::uint64_t hash,
             std::uint64_t count, std::uint64_t first);
    void Grow();

    std::vector<char> arena_;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
    std::size_t mask_;  // slots_.size() - 1, a power of two minus one.
};

}  // namespace analysis
