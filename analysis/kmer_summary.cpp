#include "analysis/kmer_summary.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace analysis {
namespace {

bool Ranks(const KmerRow& a, const KmerRow& b) {
    return a.count != b.count ? a.count > b.count : a.code < b.code;
}

// Counts up to this are binned in an array; the rare higher ones in a map.
constexpr std::uint64_t kDirectBins = 1 << 16;

}  // namespace

std::vector<KmerRow> RankedRows(const KmerCounts& counts, const RowChoice& choice) {
    std::vector<KmerRow> rows;
    counts.ForEach([&](std::uint64_t code, std::uint64_t count) {
        if (count >= choice.min_count) rows.push_back({code, count});
    });
    if (choice.top && *choice.top < rows.size()) {
        const auto end = rows.begin() + static_cast<std::ptrdiff_t>(*choice.top);
        std::partial_sort(rows.begin(), end, rows.end(), Ranks);
        rows.erase(end, rows.end());
    } else {
        std::sort(rows.begin(), rows.end(), Ranks);
    }
    return rows;
}

bool KeepsEveryRow(const KmerCounts& counts, const RowChoice& choice) {
    std::uint64_t kept = 0, all = 0;
    counts.ForEach([&](std::uint64_t, std::uint64_t count) {
        ++all;
        kept += count >= choice.min_count;
    });
    return kept == all && (!choice.top || *choice.top >= all);
}

std::vector<HistogramBin> Histogram(const KmerCounts& counts) {
    std::vector<std::uint64_t> direct(kDirectBins, 0);
    std::map<std::uint64_t, std::uint64_t> high;
    counts.ForEach([&](std::uint64_t, std::uint64_t count) {
        if (count < kDirectBins) {
            ++direct[count];
        } else {
            ++high[count];
        }
    });
    std::vector<HistogramBin> bins;
    for (std::uint64_t count = 1; count < kDirectBins; ++count)
        if (direct[count] != 0) bins.push_back({count, direct[count]});
    for (const auto& [count, kmers] : high) bins.push_back({count, kmers});
    return bins;
}

double EntropyBits(const std::vector<HistogramBin>& histogram, std::uint64_t words) {
    if (words == 0) return 0;
    // H = log2 N - (1/N) sum c log2 c, summed over the bins in ascending order.
    long double weighted = 0;
    for (const HistogramBin& bin : histogram)
        weighted += static_cast<long double>(bin.kmers) * bin.count * std::log2l(bin.count);
    const long double n = static_cast<long double>(words);
    const double bits = static_cast<double>(std::log2l(n) - weighted / n);
    return bits < 0 ? 0 : bits;
}

}  // namespace analysis
