// The walk that detrended fluctuation analysis reads, kept at one bit a step: u(i) = +1 for a
// base among the chosen "up" bases, -1 for any other of A, C, G, T (either case); characters
// that are not bases are left out. Bit i of byte i / 8 (least significant first) is step i,
// 0-based; 1 means up. The steps of a run of characters can be packed on their own, on any
// thread, and appended later in order. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace analysis {

class DfaSeries {
  public:
    // `up`: lower-case letters among a, c, g, t.
    explicit DfaSeries(const std::string& up);

    // Steps packed from bit 0 of words[0], as the series packs its own.
    struct Packed {
        std::vector<std::uint64_t> words;
        std::int64_t count = 0;
    };
    // The steps of the bases among `n` sequence characters, packed; reads nothing else.
    Packed Pack(const char* p, std::size_t n) const;
    // Appends packed steps.
    void Append(const Packed& steps);
    // Appends the steps of the bases among `n` sequence characters.
    void Append(const char* p, std::size_t n) { Append(Pack(p, n)); }
    // Forgets every step, keeping the choice of up bases.
    void Clear();

    std::int64_t size() const { return size_; }
    // Packed steps; bytes past size() / 8 hold zero bits.
    const std::uint8_t* bytes() const {
        return reinterpret_cast<const std::uint8_t*>(words_.data());
    }
    bool Up(std::int64_t i) const { return (words_[i >> 6] >> (i & 63)) & 1; }

  private:
    std::array<std::uint8_t, 256> step_;  // 1 up, 0 down, kSkip for characters left out.
    std::vector<std::uint64_t> words_;    // Step i is bit i % 64 of word i / 64.
    std::int64_t size_ = 0;
};

}  // namespace analysis
