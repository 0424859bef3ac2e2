#include "analysis/vocab_word_table.h"

#include <cstring>
#include <stdexcept>

namespace analysis {

namespace {

constexpr std::size_t kInitialSlots = 1 << 12;
constexpr std::uint64_t kTagMask = 0xffffffff00000000ULL;

}  // namespace

VocabWordTable::VocabWordTable() : slots_(kInitialSlots, 0), mask_(kInitialSlots - 1) {}

std::uint64_t VocabWordTable::Hash(std::string_view word) {
    // FNV-1a over eight bytes at a time, then a final mix: cheap for the short words of a
    // text, and the mix spreads them over the low bits that pick the slot.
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
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ULL;
    h ^= h >> 32;
    return h;
}

void VocabWordTable::Add(std::string_view word, std::uint64_t hash, std::uint64_t count,
                         std::uint64_t first) {
    const bool short_word = word.size() <= kShortWord;
    std::uint64_t head[2] = {0, 0};
    if (short_word) std::memcpy(head, word.data(), word.size());
    const std::uint64_t tag = hash & kTagMask;
    std::size_t slot = hash & mask_;
    while (const std::uint64_t held = slots_[slot]) {
        if ((held & kTagMask) == tag) {
            Entry& entry = entries_[(held & ~kTagMask) - 1];
            const bool same = entry.length == word.size() &&
                              (short_word ? entry.head[0] == head[0] && entry.head[1] == head[1]
                                          : std::memcmp(arena_.data() + entry.offset, word.data(),
                                                        word.size()) == 0);
            if (same) {
                entry.count += count;
                return;
            }
        }
        slot = (slot + 1) & mask_;
    }
    if (arena_.size() + word.size() > UINT32_MAX || entries_.size() >= UINT32_MAX - 1)
        throw std::length_error("too many different words");
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    arena_.insert(arena_.end(), word.begin(), word.end());
    entries_.push_back(
        {offset, static_cast<std::uint32_t>(word.size()), hash, count, first, {head[0], head[1]}});
    slots_[slot] = tag | entries_.size();
    // At most half full, so that probes stay short.
    if (entries_.size() * 2 > slots_.size()) Grow();
}

void VocabWordTable::Grow() {
    std::vector<std::uint64_t> slots(slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = entries_[i].hash & mask;
        while (slots[slot]) slot = (slot + 1) & mask;
        slots[slot] = (entries_[i].hash & kTagMask) | (i + 1);
    }
    slots_.swap(slots);
    mask_ = mask;
}

void VocabWordTable::Clear() {
    arena_.clear();
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), 0);
}

}  // namespace analysis
