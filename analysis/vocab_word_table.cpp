#include "analysis/vocab_word_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace analysis {

namespace {

constexpr std::size_t kInitialSlots = 1 << 12;
constexpr std::uint64_t kTagMask = 0xffffff0000000000ULL;
constexpr std::uint64_t kIndexMask = 0xffffffffULL;

std::uint64_t KeyOf(std::uint64_t hash, std::size_t length) {
    return (hash & kTagMask) | (std::uint64_t{std::min<std::size_t>(length, 255)} << 32);
}

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ULL;
    h ^= h >> 32;
    return h;
}

// The bytes of a word of at most kShortWord bytes, zero-padded.
void HeadOf(std::string_view word, std::uint64_t (&head)[2]) {
    head[0] = head[1] = 0;
    if (word.size() > VocabWordTable::kShortWord) return;
    auto* bytes = reinterpret_cast<unsigned char*>(head);
    for (std::size_t i = 0; i < word.size(); ++i) bytes[i] = static_cast<unsigned char>(word[i]);
}

// The hash of a short word, from its padded bytes; cheap, and the mix spreads it over the
// low bits that pick the slot.
std::uint64_t HashOfHead(const std::uint64_t (&head)[2], std::size_t length) {
    return Mix((head[0] * 0x9e3779b97f4a7c15ULL) ^ (head[1] * 0xc2b2ae3d27d4eb4fULL) ^ length);
}

}  // namespace

VocabWordTable::VocabWordTable() : slots_(kInitialSlots, Slot{}), mask_(kInitialSlots - 1) {}

std::uint64_t VocabWordTable::Hash(std::string_view word) {
    if (word.size() <= kShortWord) {
        std::uint64_t head[2];
        HeadOf(word, head);
        return HashOfHead(head, word.size());
    }
    // FNV-1a over eight bytes at a time, then the mix.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ word.size();
    const char* p = word.data();
    std::size_t n = word.size();
    while (n >= 8) {
        std::uint64_t block;
        std::memcpy(&block, p, 8);
        h = (h ^ block) * 0x100000001b3ULL;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    h = (h ^ tail) * 0x100000001b3ULL;
    return Mix(h);
}

void VocabWordTable::Add(std::string_view word, std::uint64_t count, std::uint64_t first) {
    std::uint64_t head[2];
    HeadOf(word, head);
    const std::uint64_t hash =
        word.size() <= kShortWord ? HashOfHead(head, word.size()) : Hash(word);
    Add(word, head, hash, count, first);
}

void VocabWordTable::Add(std::string_view word, std::uint64_t hash, std::uint64_t count,
                         std::uint64_t first) {
    std::uint64_t head[2];
    HeadOf(word, head);
    Add(word, head, hash, count, first);
}

void VocabWordTable::Add(std::string_view word, const std::uint64_t (&head)[2], std::uint64_t hash,
                         std::uint64_t count, std::uint64_t first) {
    const bool short_word = word.size() <= kShortWord;
    const std::uint64_t key = KeyOf(hash, word.size());
    std::size_t slot = hash & mask_;
    while (const std::uint64_t held = slots_[slot].key) {
        if ((held & ~kIndexMask) == key) {
            Slot& found = slots_[slot];
            bool same;
            if (short_word) {
                same = found.head[0] == head[0] && found.head[1] == head[1];
            } else {
                const Entry& entry = entries_[(held & kIndexMask) - 1];
                same = entry.length == word.size() &&
                       std::memcmp(arena_.data() + entry.offset, word.data(), word.size()) == 0;
            }
            if (same) {
                found.count += count;
                return;
            }
        }
        slot = (slot + 1) & mask_;
    }
    if (arena_.size() + word.size() > UINT32_MAX || entries_.size() >= UINT32_MAX - 1)
        throw std::length_error("too many different words");
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    arena_.insert(arena_.end(), word.begin(), word.end());
    entries_.push_back({offset, static_cast<std::uint32_t>(word.size()), hash, first, slot});
    slots_[slot] = {key | entries_.size(), count, {head[0], head[1]}};
    // At most half full, so that probes stay short.
    if (entries_.size() * 2 > slots_.size()) Grow();
}

void VocabWordTable::Grow() {
    std::vector<Slot> slots(slots_.size() * 2, Slot{});
    const std::size_t mask = slots.size() - 1;
    for (Entry& entry : entries_) {
        std::size_t slot = entry.hash & mask;
        while (slots[slot].key) slot = (slot + 1) & mask;
        slots[slot] = slots_[entry.slot];
        entry.slot = slot;
    }
    slots_.swap(slots);
    mask_ = mask;
}

void VocabWordTable::Clear() {
    arena_.clear();
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
}

}  // namespace analysis
