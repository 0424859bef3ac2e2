#include "analysis/wordstat/shared_table.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>

#include "analysis/kmers/kmer_threads.h"

namespace analysis {
namespace {

// Sorts `entries` (a value below 2^24 in the high 32 bits, its set in the low) by value,
// keeping the order of equal values: two stable passes of 12 bits, whose counters stay in
// the processor's first cache.
void SortByValue(std::vector<std::uint64_t>& entries, std::vector<std::uint64_t>& scratch) {
    scratch.resize(entries.size());
    std::uint32_t counts[1 << 12];
    for (const int shift : {32, 44}) {
        std::fill(std::begin(counts), std::end(counts), 0);
        for (const std::uint64_t e : entries) ++counts[(e >> shift) & 0xFFF];
        std::uint32_t sum = 0;
        for (std::uint32_t& count : counts) {
            const std::uint32_t here = count;
            count = sum;
            sum += here;
        }
        for (const std::uint64_t e : entries) scratch[counts[(e >> shift) & 0xFFF]++] = e;
        entries.swap(scratch);
    }
}

// counts[j] += row[j] for j < n; a clone for AVX2, picked at load time where the processor
// has it, adds 16 counters at once.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddRow(std::uint16_t* counts, const std::uint16_t* row, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) counts[j] = static_cast<std::uint16_t>(counts[j] + row[j]);
}

// The counts of one thread: 16-bit counters for the pairs, emptied into 64-bit totals before
// any can overflow (a word adds at most one to a pair). A word held by most sets is counted
// from the other side: the pairs among its members are all pairs, less the pairs of each set
// that lacks it, plus the pairs among those sets, so its cost goes with the sets that lack it.
class PairCounts {
  public:
    explicit PairCounts(std::size_t n)
        : n_(n), small_(n * n, 0), totals_(n * n, 0), row_(n, 0), missing_(n, 0) {}

    // One word held by the sets `members` (ascending, more than one).
    void Add(const std::uint32_t* members, std::size_t size) {
        if (2 * size <= n_) {
            AddPairs(members, size);
            return;
        }
        ++all_;
        others_.clear();
        for (std::uint32_t set = 0, m = 0; set < n_; ++set) {
            if (m < size && members[m] == set) {
                ++m;
            } else {
                others_.push_back(set);
                ++missing_[set];
            }
        }
        if (!others_.empty()) AddPairs(others_.data(), others_.size());
    }

    void Empty() {
        for (std::size_t i = 0; i < small_.size(); ++i) totals_[i] += small_[i];
        std::fill(small_.begin(), small_.end(), 0);
        words_ = 0;
    }

    // Adds the words each pair of sets shares to shared[i * n + j]. Requires Empty first.
    void AddTo(std::vector<std::uint64_t>& shared) const {
        for (std::size_t i = 0; i < n_; ++i)
            for (std::size_t j = 0; j < n_; ++j)
                shared[i * n_ + j] += totals_[i * n_ + j] + all_ - missing_[i] - missing_[j];
    }

  private:
    // Adds one to each pair among `sets` (ascending).
    void AddPairs(const std::uint32_t* sets, std::size_t size) {
        for (std::size_t m = 0; m < size; ++m) row_[sets[m]] = 1;
        for (std::size_t m = 0; m < size; ++m) AddRow(small_.data() + sets[m] * n_, row_.data(), n_);
        for (std::size_t m = 0; m < size; ++m) row_[sets[m]] = 0;
        if (++words_ == std::numeric_limits<std::uint16_t>::max()) Empty();
    }

    std::size_t n_;
    std::vector<std::uint16_t> small_;
    std::vector<std::uint64_t> totals_;
    std::vector<std::uint16_t> row_;       // 1 for the sets of the word being added.
    std::uint32_t words_ = 0;              // Words added since the last Empty.
    std::uint64_t all_ = 0;                // Words counted from the other side.
    std::vector<std::uint64_t> missing_;   // Of those, the ones each set lacks.
    std::vector<std::uint32_t> others_;    // The sets that lack the word being added.
};

}  // namespace

std::vector<std::uint64_t> SharedTable(const std::vector<DistanceProfile>& profiles, int threads,
                                       const std::atomic<bool>* abandon) {
    const std::size_t n = profiles.size();
    const std::size_t buckets = profiles.empty() ? 0 : profiles[0].starts.size() - 1;
    const int workers = std::max(1, std::min<int>(threads, static_cast<int>(buckets)));
    std::vector<PairCounts> counts(static_cast<std::size_t>(workers), PairCounts(n));
    std::atomic<std::size_t> next{0};
    KmerThreads pool;
    pool.Run(workers, [&](int worker) {
        PairCounts& mine = counts[static_cast<std::size_t>(worker)];
        std::vector<std::uint64_t> entries, scratch;
        std::vector<std::uint32_t> members, at(n);
        for (std::size_t bucket; (bucket = next++) < buckets;) {
            if (abandon != nullptr && abandon->load()) break;
            for (std::size_t set = 0; set < n; ++set) at[set] = profiles[set].starts[bucket];
            // Each set's words are ascending, so the words of each value of the top 8 bits
            // are gathered from the front of what is left of each set.
            for (std::uint32_t top = 0; top < 256; ++top) {
                entries.clear();
                for (std::size_t set = 0; set < n; ++set) {
                    const DistanceProfile& p = profiles[set];
                    const std::uint32_t end = p.starts[bucket + 1];
                    std::uint32_t& i = at[set];
                    for (; i < end && p.low[i] >> 24 == top; ++i)
                        entries.push_back(static_cast<std::uint64_t>(p.low[i] & 0xFFFFFF) << 32 | set);
                }
                SortByValue(entries, scratch);
                for (std::size_t i = 0; i < entries.size();) {
                    std::size_t end = i + 1;
                    while (end < entries.size() && entries[end] >> 32 == entries[i] >> 32) ++end;
                    if (end - i > 1) {
                        members.clear();
                        for (std::size_t e = i; e < end; ++e) members.push_back(static_cast<std::uint32_t>(entries[e]));
                        mine.Add(members.data(), members.size());
                    }
                    i = end;
                }
            }
        }
        mine.Empty();
    });
    std::vector<std::uint64_t> shared(n * n, 0);
    for (const PairCounts& c : counts) c.AddTo(shared);
    return shared;
}

}  // namespace analysis
