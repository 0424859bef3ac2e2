// The number of words every pair of many sets shares, counted once for all pairs: the words
// of all sets are gathered bucket by bucket (their buckets of high bits, as DistanceProfile
// holds them), sorted by value, and each word held by s sets adds one to the s^2 pairs among
// them, a row of 16-bit counters at a time. For many sets this does far less than a merge of
// every pair: the words of one set alone, the many that a genome's own substitutions make,
// cost nothing. No Qt.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/wordstat/distance.h"

namespace analysis {

// shared[i * n + j]: the words sets i and j share, for n profiles holding their words in
// buckets (low, starts) of the same number; on up to `threads` threads. Ends early, with a
// table that is no result, once `abandon` reads true.
std::vector<std::uint64_t> SharedTable(const std::vector<DistanceProfile>& profiles, int threads,
                                       const std::atomic<bool>* abandon = nullptr);

}  // namespace analysis
