// A compact open-addressing table of packed words and their counts: linear probing over a
// power-of-two number of slots, doubled when four fifths are taken. A slot is 12 bytes (the
// word and a 32-bit count); the rare counts beyond 32 bits keep their excess in a side map.
// Memory grows with the distinct words only. One thread at a time. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace analysis {

// Spreads the bits of a packed word over all 64 (an invertible mix), so that both the low
// bits (the slot) and the high bits (a shard, see KmerCounts) are evenly used.
inline std::uint64_t MixKmer(std::uint64_t code) {
    code ^= code >> 33;
    code *= 0xff51afd7ed558ccdULL;
    code ^= code >> 33;
    code *= 0xc4ceb9fe1a85ec53ULL;
    code ^= code >> 33;
    return code;
}

class KmerHash {
  public:
    // A table with room for about four fifths of `slots` words (rounded up to a power of two).
    explicit KmerHash(std::size_t slots = 16);

    // Adds `n` to the count of `code` (a word of at most 31 bases).
    void Add(std::uint64_t code, std::uint64_t n = 1) { AddMixed(code, MixKmer(code), n); }
    // Add, for a caller that has already mixed the code.
    void AddMixed(std::uint64_t code, std::uint64_t mixed, std::uint64_t n);

    // The count of `code`; 0 when it was never added.
    std::uint64_t Count(std::uint64_t code) const;
    // The number of distinct words added.
    std::size_t Size() const { return size_; }
    // Bytes held by the slots.
    std::size_t Bytes() const {
        return keys_.size() * (sizeof(std::uint64_t) + sizeof(std::uint32_t));
    }

    // Calls visit(code, count) for every word, in no particular order.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == 0) continue;
            std::uint64_t count = counts_[i];
            if (count == kSaturated) count += overflow_.at(keys_[i] - 1);
            visit(keys_[i] - 1, count);
        }
    }

  private:
    static constexpr std::uint32_t kSaturated = UINT32_MAX;
    void Grow();

    std::vector<std::uint64_t> keys_;    // Code + 1 of the word in each slot; 0 for an empty slot.
    std::vector<std::uint32_t> counts_;  // Its count, kSaturated when the excess is in overflow_.
    std::unordered_map<std::uint64_t, std::uint64_t> overflow_;  // Code -> count - kSaturated.
    std::size_t size_ = 0;                                       // Slots taken.
    std::size_t limit_ = 0;  // Slots that may be taken before the table doubles.
};

}  // namespace analysis
