// The token the text document read last, in a fixed buffer of three 64-bit words that is
// always zero past the token's end. Whole machine words can then be tested, folded to lower
// case, compared and hashed at a time. A token longer than a word can be keeps only its first
// kKept bytes: such a token is rejected whole anyway, so a token of any length costs nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class Token {
  public:
    static constexpr std::size_t kKept = 21;
    static constexpr std::size_t kBytes = 24;

    Token() = default;
    explicit Token(std::string_view text) { *this = text; }
    Token& operator=(std::string_view text) {
        clear();
        append(text.data(), text.size());
        return *this;
    }

    // Sets the token to the `length` bytes at `bytes`, of which at least kBytes are readable.
    void assign_padded(const char* bytes, std::size_t length) {
        size_ = std::min(length, kKept);
        for (std::size_t k = 0; k < 3; ++k) {
            std::uint64_t word;
            std::memcpy(&word, bytes + 8 * k, sizeof word);
            words_[k] = word & mask(k);
        }
    }

    // Appends bytes while fewer than kKept are held.
    void append(const char* bytes, std::size_t length) {
        char* text = reinterpret_cast<char*>(words_);
        for (std::size_t i = 0; i < length && size_ < kKept; ++i) text[size_++] = bytes[i];
    }

    void clear() { *this = Token(); }

    // Keeps the first `length` bytes.
    void truncate(std::size_t length) {
        size_ = std::min(size_, length);
        for (std::size_t k = 0; k < 3; ++k) words_[k] &= mask(k);
    }

    // Drops the first `count` bytes.
    void erase_front(std::size_t count) {
        const Token rest(view().substr(std::min(count, size_)));
        *this = rest;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char operator[](std::size_t i) const { return reinterpret_cast<const char*>(words_)[i]; }
    std::string_view view() const { return {reinterpret_cast<const char*>(words_), size_}; }

    // The bytes as three little-endian words, zero past size().
    const std::uint64_t (&words() const)[3] { return words_; }
    std::uint64_t& word(std::size_t k) { return words_[k]; }

    // All ones over the bytes of word `k` that belong to the token.
    std::uint64_t mask(std::size_t k) const { return kMasks[size_][k]; }

  private:
    static constexpr auto kMasks = [] {
        std::array<std::array<std::uint64_t, 3>, kKept + 1> masks{};
        for (std::size_t size = 0; size <= kKept; ++size) {
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t bytes = std::clamp<std::size_t>(size, 8 * k, 8 * k + 8) - 8 * k;
                masks[size][k] =
                    bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
            }
        }
        return masks;
    }();

    std::uint64_t words_[3] = {};
    std::size_t size_ = 0;
};
