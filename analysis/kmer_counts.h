// The counts of one spectrum: every word of k bases with the number of times it was counted.
// Short words (k <= kDenseMaxK) live in a dense table of 4^k counters indexed by code; longer
// ones in 2^kShardBits KmerHash shards chosen by the high bits of the mixed code, so that
// threads can fill different shards at once and memory grows with the distinct words only.
// No Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/kmer_hash.h"

namespace analysis {

// Up to this k a dense table (8 * 4^k bytes: 128 MiB at k = 12) is both smaller and faster
// than hashing the words of a genome.
inline constexpr int kDenseMaxK = 12;

class KmerCounts {
  public:
    // Empty counts of `k`-base words held in a dense table. Requires k <= kDenseMaxK.
    static KmerCounts Dense(int k);
    // Empty counts held in hash shards.
    static KmerCounts Hashed();

    bool IsDense() const { return !dense_.empty(); }
    // The dense table, indexed by code. Requires IsDense().
    std::vector<std::uint64_t>& DenseCounters() { return dense_; }
    // The shards, and the shard a mixed code belongs to. Require !IsDense().
    std::vector<KmerHash>& Shards() { return shards_; }
    static std::size_t ShardOf(std::uint64_t mixed) {
        return static_cast<std::size_t>(mixed >> (64 - kShardBits));
    }

    // Adds `n` to the count of `code`.
    void Add(std::uint64_t code, std::uint64_t n = 1);
    // The count of `code`.
    std::uint64_t Count(std::uint64_t code) const;
    // The number of words with a count.
    std::uint64_t Distinct() const;

    // Calls visit(code, count) for every word with a count: in code order when dense, in no
    // particular order when hashed.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (std::size_t code = 0; code < dense_.size(); ++code)
            if (dense_[code] != 0) visit(static_cast<std::uint64_t>(code), dense_[code]);
        for (const KmerHash& shard : shards_) shard.ForEach(visit);
    }

    // The counts in kParts parts that can be visited at once, on different threads:
    // ForEachIn(part, visit) visits the words of one part as ForEach does.
    static constexpr std::size_t kParts = std::size_t{1} << kShardBits;
    template <class Visit>
    void ForEachIn(std::size_t part, Visit&& visit) const {
        if (!shards_.empty()) {
            shards_[part].ForEach(visit);
            return;
        }
        const std::size_t size = dense_.size() / kParts + (dense_.size() % kParts != 0);
        const std::size_t end = std::min(dense_.size(), (part + 1) * size);
        for (std::size_t code = part * size; code < end; ++code)
            if (dense_[code] != 0) visit(static_cast<std::uint64_t>(code), dense_[code]);
    }

  private:
    KmerCounts() = default;

    std::vector<std::uint64_t> dense_;  // 4^k counters when dense, else empty.
    std::vector<KmerHash> shards_;      // The hash shards when not dense, else empty.
};

}  // namespace analysis
