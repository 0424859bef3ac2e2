#include "analysis/kmer_bin.h"

#include <algorithm>
#include <utility>

namespace analysis {
namespace {

// Appended suffixes are merged once they outnumber the distinct ones, but never fewer than
// this: small bins would otherwise be merged for every handful of words.
constexpr std::size_t kMinFresh = std::size_t{1} << 14;

// Room of at least `n` suffixes for a sort (two of them, `which` 0 or 1), one a thread, kept
// from one sort to the next.
template <int W>
KmerSuffix<W>* SortRoom(int which, std::size_t n) {
    thread_local std::unique_ptr<KmerSuffix<W>[]> room[2];
    thread_local std::size_t size[2] = {0, 0};
    if (size[which] < n) {
        room[which].reset();
        size[which] = std::max(n, size[which] + size[which] / 2);
        room[which].reset(new KmerSuffix<W>[size[which]]);
    }
    return room[which].get();
}

// Sorts the `n` suffixes at `data` by their value, a byte at a time from the lowest, passing
// between `data` and `spare`; a byte that all of them share costs no pass. Returns where the
// sorted suffixes are.
template <int W>
const KmerSuffix<W>* RadixSort(KmerSuffix<W>* data, KmerSuffix<W>* spare, std::size_t n) {
    std::size_t counts[W][256] = {};
    for (std::size_t i = 0; i < n; ++i)
        for (int b = 0; b < W; ++b) ++counts[b][data[i].bytes[b]];
    KmerSuffix<W>* from = data;
    KmerSuffix<W>* to = spare;
    for (int b = 0; b < W; ++b) {
        std::size_t* digit = counts[b];
        if (digit[from[0].bytes[b]] == n) continue;
        std::size_t at = 0;
        for (int d = 0; d < 256; ++d) at += std::exchange(digit[d], at);
        for (std::size_t i = 0; i < n; ++i) to[digit[from[i].bytes[b]]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

}  // namespace

void* KmerBlockPool::Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!free_.empty()) {
        void* block = free_.back();
        free_.pop_back();
        return block;
    }
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBytes));
    return blocks_.back().get();
}

void KmerBlockPool::Give(void* block) {
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(block);
}

template <int W>
void KmerBin<W>::Append(KmerBlockPool& pool, const Suffix* suffixes, std::size_t n) {
    if (n == 0) return;
    if (fresh_.Size() != 0 && fresh_.Size() + n > std::max(kMinFresh, entries_.Size())) Merge(pool);
    fresh_.Append(pool, suffixes, n);
}

template <int W>
void KmerBin<W>::Settle(KmerBlockPool& pool) {
    Merge(pool);
}

template <int W>
void KmerBin<W>::Merge(KmerBlockPool& pool) {
    const std::size_t n = fresh_.Size();
    if (n == 0) return;
    Suffix* data = SortRoom<W>(0, n);
    std::size_t at = 0;
    fresh_.ForEachBlock([&](const Suffix* block, std::size_t size) {
        std::memcpy(data + at, block, size * sizeof(Suffix));
        at += size;
    });
    for (std::size_t b = 0; b < fresh_.Blocks(); ++b) fresh_.GiveBack(pool, b);
    fresh_.Clear();
    const Suffix* sorted = RadixSort<W>(data, SortRoom<W>(1, n), n);

    // The merged entries are written into new blocks while the old ones are read, each old
    // block given back once read.
    KmerBlockList<Entry> merged;
    std::vector<HighCount> high;
    const auto emit = [&](const Suffix& suffix, std::uint64_t count) {
        if (count >= kSaturated) {
            high.push_back({suffix.Value(), count});
            count = kSaturated;
        }
        merged.Append(pool, Entry{suffix, static_cast<std::uint8_t>(count)});
    };
    constexpr std::size_t kPerBlock = KmerBlockList<Entry>::kPerBlock;
    const std::size_t old = entries_.Size();
    std::size_t i = 0, old_high = 0;
    const auto emit_old = [&] {
        const Entry& entry = entries_[i];
        emit(entry.suffix, entry.count == kSaturated ? high_[old_high++].count : entry.count);
        if (++i % kPerBlock == 0) entries_.GiveBack(pool, i / kPerBlock - 1);
    };
    for (std::size_t j = 0; j < n;) {
        const std::uint64_t value = sorted[j].Value();
        std::size_t run = 1;
        while (j + run < n && sorted[j + run].Value() == value) ++run;
        std::uint64_t older = 0;
        for (; i < old; emit_old()) {
            older = entries_[i].suffix.Value();
            if (older >= value) break;
        }
        if (i < old && older == value) {
            // The appended run adds to the count already merged.
            const Entry& entry = entries_[i];
            const std::uint64_t count =
                entry.count == kSaturated ? high_[old_high++].count : entry.count;
            emit(sorted[j], count + run);
            if (++i % kPerBlock == 0) entries_.GiveBack(pool, i / kPerBlock - 1);
        } else {
            emit(sorted[j], run);
        }
        j += run;
    }
    while (i < old) emit_old();
    if (old % kPerBlock != 0) entries_.GiveBack(pool, entries_.Blocks() - 1);
    entries_ = std::move(merged);
    high_.swap(high);
}

template <int W>
std::uint64_t KmerBin<W>::Count(std::uint64_t suffix) const {
    std::size_t low = 0, end = entries_.Size();
    while (low < end) {
        const std::size_t middle = low + (end - low) / 2;
        if (entries_[middle].suffix.Value() < suffix) {
            low = middle + 1;
        } else {
            end = middle;
        }
    }
    if (low == entries_.Size() || entries_[low].suffix.Value() != suffix) return 0;
    if (entries_[low].count != kSaturated) return entries_[low].count;
    return std::lower_bound(high_.begin(), high_.end(), suffix,
                            [](const HighCount& a, std::uint64_t b) { return a.suffix < b; })
        ->count;
}

template class KmerBin<2>;
template class KmerBin<3>;
template class KmerBin<4>;
template class KmerBin<5>;
template class KmerBin<6>;
template class KmerBin<7>;

}  // namespace analysis
