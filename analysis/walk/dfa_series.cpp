#include "analysis/walk/dfa_series.h"

#include <bit>

namespace analysis {
namespace {

static_assert(std::endian::native == std::endian::little,
              "bytes() reads the packed words byte by byte");

constexpr std::uint8_t kSkip = 2;

}  // namespace

DfaSeries::DfaSeries(const std::string& up) {
    step_.fill(kSkip);
    for (const char base : std::string("acgt")) {
        const std::uint8_t step = up.find(base) != std::string::npos ? 1 : 0;
        step_[static_cast<unsigned char>(base)] = step;
        step_[static_cast<unsigned char>(base - 'a' + 'A')] = step;
    }
}

void DfaSeries::Clear() {
    words_.clear();
    words_.shrink_to_fit();
    size_ = 0;
}

DfaSeries::Packed DfaSeries::Pack(const char* p, std::size_t n) const {
    Packed packed;
    packed.words.reserve(n / 64 + 1);
    // Steps gather in a register word, written out when full and at the end.
    int filled = 0;
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t step = step_[static_cast<unsigned char>(p[i])];
        if (step == kSkip) continue;
        word |= static_cast<std::uint64_t>(step) << filled;
        if (++filled == 64) {
            packed.words.push_back(word);
            word = 0;
            filled = 0;
        }
        ++packed.count;
    }
    if (filled) packed.words.push_back(word);
    return packed;
}

void DfaSeries::Append(const Packed& steps) {
    const int shift = static_cast<int>(size_ & 63);
    if (shift == 0) {
        words_.insert(words_.end(), steps.words.begin(), steps.words.end());
    } else {
        // Each packed word fills the top of the last word and begins the next; the bits past
        // the steps stay zero.
        for (const std::uint64_t word : steps.words) {
            words_.back() |= word << shift;
            words_.push_back(word >> (64 - shift));
        }
    }
    size_ += steps.count;
    words_.resize(static_cast<std::size_t>((size_ + 63) / 64));
}

}  // namespace analysis
