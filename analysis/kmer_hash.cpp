#include "analysis/kmer_hash.h"

#include <bit>

namespace analysis {

KmerHash::KmerHash(std::size_t slots) {
    slots = std::bit_ceil(slots < 16 ? std::size_t{16} : slots);
    keys_.assign(slots, 0);
    counts_.assign(slots, 0);
    limit_ = slots / 5 * 4;
}

void KmerHash::AddMixed(std::uint64_t code, std::uint64_t mixed, std::uint64_t n) {
    const std::size_t mask = keys_.size() - 1;
    const std::uint64_t key = code + 1;
    std::size_t i = mixed & mask;
    while (keys_[i] != key) {
        if (keys_[i] == 0) {
            if (size_ >= limit_) {
                Grow();
                AddMixed(code, mixed, n);
                return;
            }
            keys_[i] = key;
            ++size_;
            break;
        }
        i = (i + 1) & mask;
    }
    const std::uint64_t sum = counts_[i] == kSaturated ? kSaturated : counts_[i] + n;
    if (counts_[i] == kSaturated || sum >= kSaturated) {
        if (counts_[i] != kSaturated)
            overflow_[code] = sum - kSaturated;
        else
            overflow_[code] += n;
        counts_[i] = kSaturated;
    } else {
        counts_[i] = static_cast<std::uint32_t>(sum);
    }
}

std::uint64_t KmerHash::Count(std::uint64_t code) const {
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = MixKmer(code) & mask; keys_[i] != 0; i = (i + 1) & mask) {
        if (keys_[i] != code + 1) continue;
        return counts_[i] == kSaturated ? kSaturated + overflow_.at(code) : counts_[i];
    }
    return 0;
}

void KmerHash::Grow() {
    std::vector<std::uint64_t> keys(keys_.size() * 2, 0);
    std::vector<std::uint32_t> counts(keys.size(), 0);
    const std::size_t mask = keys.size() - 1;
    for (std::size_t j = 0; j < keys_.size(); ++j) {
        if (keys_[j] == 0) continue;
        std::size_t i = MixKmer(keys_[j] - 1) & mask;
        while (keys[i] != 0) i = (i + 1) & mask;
        keys[i] = keys_[j];
        counts[i] = counts_[j];
    }
    keys_.swap(keys);
    counts_.swap(counts);
    limit_ = keys_.size() / 5 * 4;
}

}  // namespace analysis
