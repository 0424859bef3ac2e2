// The counts of a vocabulary: UTF-8 words with how often each was seen and when it was first
// seen, kept in the order of their first occurrence. An open-addressing hash table over one
// arena of word bytes, so that counting a word already seen allocates nothing; a slot holds
// the count and the bytes of a short word itself, so that counting one reads its slot alone.
// No Qt; one thread.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "text/huge_page_allocator.h"

namespace analysis {

// Eight bytes from `bytes` as a number whose lowest byte is the first, on any machine.
inline std::uint64_t LoadLittle(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, 8);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    return value;
}

class VocabWordTable {
  public:
    // Words up to kShortWord bytes are also kept in their slot, so that finding one reads no
    // arena: as kHeadWords numbers loaded by LoadLittle, zero-padded (the word's head).
    static constexpr std::size_t kHeadWords = 3;
    static constexpr std::size_t kShortWord = 8 * kHeadWords;
    using Head = std::array<std::uint64_t, kHeadWords>;

    struct Entry {
        std::uint32_t offset;  // Where the word's bytes start in the arena.
        std::uint32_t length;
        std::uint64_t hash;
        std::uint64_t first;  // The ordinal of the word's first occurrence, given by the caller.
        std::uint64_t slot;   // The slot holding the word's count.
    };

    // An empty table of `slots` slots (a power of two at least), which doubles once three
    // quarters of them hold words.
    explicit VocabWordTable(std::size_t slots = 4096);

    // Adds `count` occurrences of `word`; `first` is kept only when the word is new. `hash`
    // is Hash(word).
    void Add(std::string_view word, std::uint64_t hash, std::uint64_t count, std::uint64_t first);
    void Add(std::string_view word, std::uint64_t count, std::uint64_t first) {
        Add(word, Hash(word), count, first);
    }
    // The same for a word of `length` <= kShortWord bytes given by its head (HeadOf), whose
    // hash is HashOfHead(head, length).
    void AddShort(const Head& head, std::size_t length, std::uint64_t count, std::uint64_t first) {
        AddShort(head, length, HashOfHead(head, length), count, first);
    }
    void AddShort(const Head& head, std::size_t length, std::uint64_t hash, std::uint64_t count,
                  std::uint64_t first) {
        const std::uint64_t key = KeyOf(hash, length);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            Slot& held = slots_[slot];
            if (held.key == 0) {
                Insert(head, length, hash, key, slot, count, first);
                return;
            }
            if ((held.key & ~kIndexMask) == key && SameHead(held.head, head)) {
                held.count += count;
                return;
            }
        }
    }

    // The index in Entries() of `word`, added with a count of 0 when new; `hash` is
    // Hash(word).
    std::uint32_t Intern(std::string_view word, std::uint64_t hash);
    // The same for a word of `length` <= kShortWord bytes given by its head, whose hash is
    // HashOfHead(head, length).
    std::uint32_t InternShort(const Head& head, std::size_t length, std::uint64_t hash) {
        const std::uint64_t key = KeyOf(hash, length);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const Slot& held = slots_[slot];
            if (held.key == 0) {
                Insert(head, length, hash, key, slot, 0, 0);
                return static_cast<std::uint32_t>(entries_.size() - 1);
            }
            if ((held.key & ~kIndexMask) == key && SameHead(held.head, head))
                return static_cast<std::uint32_t>((held.key & kIndexMask) - 1);
        }
    }

    // Whether `word` is in the table; `hash` is Hash(word).
    bool Contains(std::string_view word, std::uint64_t hash) const;
    // The same for a word of `length` <= kShortWord bytes given by its head, whose hash is
    // HashOfHead(head, length).
    bool ContainsShort(const Head& head, std::size_t length, std::uint64_t hash) const {
        const std::uint64_t key = KeyOf(hash, length);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const Slot& held = slots_[slot];
            if (held.key == 0) return false;
            if ((held.key & ~kIndexMask) == key && SameHead(held.head, head)) return true;
        }
    }

    // Fetches the first slot the word of hash `hash` would be looked for in into the cache.
    void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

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
    // The head of a word of at most kShortWord bytes; zero for a longer one.
    static Head HeadOf(std::string_view word);
    // Hash(word) for a short word, from its head: cheap, and the mix spreads it over the low
    // bits that pick the slot.
    static std::uint64_t HashOfHead(const Head& head, std::size_t length) {
        constexpr std::uint64_t kFactors[kHeadWords] = {
            0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL};
        std::uint64_t h = length;
        for (std::size_t i = 0; i < kHeadWords; ++i) h ^= head[i] * kFactors[i];
        return Mix(h);
    }

  private:
    static constexpr std::uint64_t kTagMask = 0xffffff0000000000ULL;
    static constexpr std::uint64_t kIndexMask = 0xffffffffULL;

    struct Slot {
        // The high bits of the word's hash, its length (up to 255) and its entry's index + 1;
        // 0 marks a free slot. They turn most probes of other words away.
        std::uint64_t key;
        std::uint64_t count;
        Head head;  // A short word's bytes, zero-padded; zero for a longer one.
    };

    // Whether two heads are equal, compared number by number (no call to memcmp).
    static bool SameHead(const Head& a, const Head& b) {
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i < kHeadWords; ++i) differ |= a[i] ^ b[i];
        return differ == 0;
    }
    static std::uint64_t Mix(std::uint64_t h) {
        h ^= h >> 32;
        h *= 0xd6e8feb86659fd93ULL;
        h ^= h >> 32;
        return h;
    }
    static std::uint64_t KeyOf(std::uint64_t hash, std::size_t length) {
        return (hash & kTagMask) | (std::uint64_t{length < 255 ? length : 255} << 32);
    }

    // The slot holding the word of more than kShortWord bytes `word` (hash `hash`, key
    // KeyOf(hash, its length)), or the free slot where it would go.
    std::size_t SlotOfLong(std::string_view word, std::uint64_t hash, std::uint64_t key) const;
    // Makes `word` a new entry held in the free slot `slot`.
    void Insert(std::string_view word, const Head& head, std::uint64_t hash, std::uint64_t key,
                std::size_t slot, std::uint64_t count, std::uint64_t first);
    // The same for a short word, whose bytes are those of its head.
    void Insert(const Head& head, std::size_t length, std::uint64_t hash, std::uint64_t key,
                std::size_t slot, std::uint64_t count, std::uint64_t first);
    void Grow();

    std::vector<char> arena_;
    std::vector<Entry> entries_;
    // Read at random, one slot a word: in huge pages once large.
    std::vector<Slot, HugePageAllocator<Slot>> slots_;
    std::size_t mask_;  // slots_.size() - 1, a power of two minus one.
};

}  // namespace analysis
