#include "analysis/kmers/kmer_bin.h"

#include <algorithm>
#include <utility>

namespace analysis {
namespace {

// Room of at least `n` values for a sort (two of them, `which` 0 or 1), one a thread, kept
// from one sort to the next.
std::uint64_t* SortRoom(int which, std::size_t n) {
    thread_local std::unique_ptr<std::uint64_t[]> room[2];
    thread_local std::size_t size[2] = {0, 0};
    if (size[which] < n) {
        room[which].reset();
        size[which] = std::max(n, size[which] + size[which] / 2);
        room[which] = std::make_unique_for_overwrite<std::uint64_t[]>(size[which]);
    }
    return room[which].get();
}

// Sorts the `n` values at `data`, of `bits` bits, a digit at a time from the lowest, passing
// between `data` and `spare`; a digit that all of them share costs no pass. Digits are of
// 11 bits, or of 8 for a few values, whose counters would cost more than the passes they
// save. Returns where the sorted values are.
constexpr int kMaxPasses = 8;
std::uint64_t* RadixSort(std::uint64_t* data, std::uint64_t* spare, std::size_t n, int bits) {
    const int digit_bits = n < (std::size_t{1} << 15) ? 8 : 11;
    const std::uint64_t mask = (std::uint64_t{1} << digit_bits) - 1;
    const int passes = (bits + digit_bits - 1) / digit_bits;
    thread_local std::size_t counts[kMaxPasses][std::size_t{1} << 11];
    for (int pass = 0; pass < passes; ++pass) std::fill_n(counts[pass], mask + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (int pass = 0; pass < passes; ++pass)
            ++counts[pass][(data[i] >> (pass * digit_bits)) & mask];
    std::uint64_t* from = data;
    std::uint64_t* to = spare;
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digit_bits;
        std::size_t* digit = counts[pass];
        if (digit[(from[0] >> shift) & mask] == n) continue;
        std::size_t at = 0;
        for (std::size_t d = 0; d <= mask; ++d) at += std::exchange(digit[d], at);
        for (std::size_t i = 0; i < n; ++i) to[digit[(from[i] >> shift) & mask]++] = from[i];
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

std::size_t KmerBlockPool::InUse() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size() - free_.size();
}

void KmerBlockPool::Release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.clear();
    blocks_.clear();
}

template <int W>
KmerRun KmerBin<W>::Spill(KmerBlockPool& pool, input::ScratchFile& file) {
    KmerRun run;
    run.entries = entries_.Size();
    for (std::size_t b = 0; b < entries_.Blocks(); ++b) {
        run.blocks.push_back(
            file.Append(entries_.Block(b), entries_.BlockSize(b) * sizeof(Entry)));
        entries_.GiveBack(pool, b);
    }
    entries_.Clear();
    run.highs = high_.size();
    if (!high_.empty()) run.high_offset = file.Append(high_.data(), high_.size() * sizeof(HighCount));
    std::vector<HighCount>().swap(high_);
    return run;
}

template <int W>
void KmerBin<W>::Append(KmerBlockPool& pool, const Suffix* suffixes, std::size_t n) {
    if (n == 0) return;
    if (fresh_.Size() != 0 && fresh_.Size() + n > std::max(min_fresh_, entries_.Size()))
        Merge(pool);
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
    // Room for a sentinel after the last value.
    std::uint64_t* data = SortRoom(0, n + 1);
    std::uint64_t* spare = SortRoom(1, n + 1);
    std::size_t at = 0;
    fresh_.ForEachBlock([&](const Suffix* block, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) data[at++] = block[i].Value();
    });
    for (std::size_t b = 0; b < fresh_.Blocks(); ++b) fresh_.GiveBack(pool, b);
    fresh_.Clear();
    std::uint64_t* unique = RadixSort(data, spare, n, 8 * W);
    std::uint64_t* runs = unique == data ? spare : data;

    // Each run of equal suffixes becomes one value with its length, in place and without a
    // branch to mispredict; a sentinel above every suffix ends the values.
    std::size_t distinct = 0;
    {
        std::uint64_t last = unique[0], run = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t value = unique[i];
            const bool fresh = value != last;
            distinct += fresh;
            run = fresh ? 1 : run + 1;
            last = value;
            unique[distinct] = value;
            runs[distinct] = run;
        }
        ++distinct;
    }
    unique[distinct] = ~std::uint64_t{0};
    runs[distinct] = 0;

    // The merged entries are written into new blocks while the old ones are read, each old
    // block given back once read.
    KmerBlockList<Entry> merged;
    std::vector<HighCount> high;
    Entry* out = nullptr;
    Entry* out_end = nullptr;
    // Inlined, so that the write position stays in a register.
    const auto put = [&](std::uint64_t value, std::uint64_t count) __attribute__((always_inline)) {
        if (out == out_end) {
            out = merged.NewBlock(pool);
            out_end = out + KmerBlockList<Entry>::kPerBlock;
        }
        if (count >= kSaturated) [[unlikely]] {
            high.push_back({value, count});
            count = kSaturated;
        }
        *out++ = Entry{Suffix::Of(value), static_cast<std::uint8_t>(count)};
    };
    // Two sorted lists of distinct values merged by selects rather than branches: the lower
    // of the two heads goes out, with both counts when they are equal.
    std::size_t j = 0;
    std::size_t old_high = 0;
    for (std::size_t b = 0; b < entries_.Blocks(); ++b) {
        const Entry* entry = entries_.Block(b);
        const Entry* const end = entry + entries_.BlockSize(b);
        while (entry != end) {
            const std::uint64_t old_value = entry->suffix.Value();
            const std::uint64_t new_value = unique[j];
            const bool take_old = old_value <= new_value;
            const bool take_new = new_value <= old_value;
            std::uint64_t old_count = entry->count;
            if (take_old && old_count == kSaturated) [[unlikely]]
                old_count = high_[old_high++].count;
            put(take_old ? old_value : new_value,
                (take_old ? old_count : 0) + (take_new ? runs[j] : 0));
            entry += take_old;
            j += take_new;
        }
        entries_.GiveBack(pool, b);
    }
    for (; j < distinct; ++j) put(unique[j], runs[j]);
    merged.SetSize(
        merged.Blocks() == 0
            ? 0
            : (merged.Blocks() - 1) * KmerBlockList<Entry>::kPerBlock +
                  static_cast<std::size_t>(out - (out_end - KmerBlockList<Entry>::kPerBlock)));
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

template class KmerBin<1>;
template class KmerBin<2>;
template class KmerBin<3>;
template class KmerBin<4>;
template class KmerBin<5>;
template class KmerBin<6>;
template class KmerBin<7>;

}  // namespace analysis
