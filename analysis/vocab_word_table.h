// The counts of a vocabulary: UTF-8 words with how often each was seen and when it was first
// seen, kept in the order of their first occurrence. An open-addressing hash table over one
// arena of word bytes, so that counting a word already seen allocates nothing. No Qt; one
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace analysis {

class VocabWordTable {
  public:
    // Words up to this long are also kept in their entry, so that finding one reads no arena.
    static constexpr std::size_t kShortWord = 16;

    struct Entry {
        std::uint32_t offset;  // Where the word's bytes start in the arena.
        std::uint32_t length;
        std::uint64_t hash;
        std::uint64_t count;
        std::uint64_t first;    // The ordinal of the word's first occurrence, given by the caller.
        std::uint64_t head[2];  // A short word's bytes, zero-padded; zero for a longer one.
    };

    VocabWordTable();

    // Adds `count` occurrences of `word`; `first` is kept only when the word is new.
    void Add(std::string_view word, std::uint64_t hash, std::uint64_t count, std::uint64_t first);
    void Add(std::string_view word, std::uint64_t count, std::uint64_t first) {
        Add(word, Hash(word), count, first);
    }

    // Entries in the order their words were first added.
    const std::vector<Entry>& Entries() const { return entries_; }
    std::string_view Word(const Entry& entry) const {
        return {arena_.data() + entry.offset, entry.length};
    }
    std::size_t Size() const { return entries_.size(); }
    // Forgets every word, keeping the memory for the next use.
    void Clear();

    static std::uint64_t Hash(std::string_view word);

  private:
    void Grow();

    std::vector<char> arena_;
    std::vector<Entry> entries_;
    // The high half of the word's hash above its entry's index + 1; 0 marks a free slot. The
    // hash half turns most probes of other words away without reading their entry.
    std::vector<std::uint64_t> slots_;
    std::size_t mask_;  // slots_.size() - 1, a power of two minus one.
};

}  // namespace analysis
