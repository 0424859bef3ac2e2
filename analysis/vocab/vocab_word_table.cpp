#include "analysis/vocab/vocab_word_table.h"

#include <algorithm>
#include <stdexcept>

namespace analysis {

VocabWordTable::VocabWordTable(std::size_t slots)
    : slots_(std::bit_ceil(std::max<std::size_t>(slots, 2)), Slot{}), mask_(slots_.size() - 1) {}

VocabWordTable::Head VocabWordTable::HeadOf(std::string_view word) {
    Head head{};
    if (word.size() > kShortWord) return head;
    char bytes[kShortWord] = {};
    std::memcpy(bytes, word.data(), word.size());
    for (std::size_t i = 0; i < kHeadWords; ++i) head[i] = LoadLittle(bytes + 8 * i);
    return head;
}

std::uint64_t VocabWordTable::Hash(std::string_view word) {
    if (word.size() <= kShortWord) return HashOfHead(HeadOf(word), word.size());
    // FNV-1a over eight bytes at a time, then the mix.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ word.size();
    const char* p = word.data();
    std::size_t n = word.size();
    while (n >= 8) {
        h = (h ^ LoadLittle(p)) * 0x100000001b3ULL;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    char tail[8] = {};
    std::memcpy(tail, p, n);
    h = (h ^ LoadLittle(tail)) * 0x100000001b3ULL;
    return Mix(h);
}

void VocabWordTable::Add(std::string_view word, std::uint64_t hash, std::uint64_t count,
                         std::uint64_t first) {
    if (word.size() <= kShortWord) {
        AddShort(HeadOf(word), word.size(), count, first);
        return;
    }
    const std::uint64_t key = KeyOf(hash, word.size());
    const std::size_t slot = SlotOfLong(word, hash, key);
    if (slots_[slot].key) {
        slots_[slot].count += count;
    } else {
        Insert(word, Head{}, hash, key, slot, count, first);
    }
}

std::uint32_t VocabWordTable::Intern(std::string_view word, std::uint64_t hash) {
    if (word.size() <= kShortWord) return InternShort(HeadOf(word), word.size(), hash);
    const std::uint64_t key = KeyOf(hash, word.size());
    const std::size_t slot = SlotOfLong(word, hash, key);
    if (const std::uint64_t held = slots_[slot].key)
        return static_cast<std::uint32_t>((held & kIndexMask) - 1);
    Insert(word, Head{}, hash, key, slot, 0, 0);
    return static_cast<std::uint32_t>(entries_.size() - 1);
}

bool VocabWordTable::Contains(std::string_view word, std::uint64_t hash) const {
    if (word.size() <= kShortWord) return ContainsShort(HeadOf(word), word.size(), hash);
    return slots_[SlotOfLong(word, hash, KeyOf(hash, word.size()))].key != 0;
}

std::size_t VocabWordTable::SlotOfLong(std::string_view word, std::uint64_t hash,
                                       std::uint64_t key) const {
    std::size_t slot = hash & mask_;
    for (; const std::uint64_t held = slots_[slot].key; slot = (slot + 1) & mask_) {
        if ((held & ~kIndexMask) != key) continue;
        const Entry& entry = entries_[(held & kIndexMask) - 1];
        if (entry.length == word.size() &&
            std::memcmp(arena_.data() + entry.offset, word.data(), word.size()) == 0)
            break;
    }
    return slot;
}

void VocabWordTable::Insert(const Head& head, std::size_t length, std::uint64_t hash,
                            std::uint64_t key, std::size_t slot, std::uint64_t count,
                            std::uint64_t first) {
    char bytes[kShortWord];
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(head[i / 8] >> (8 * (i % 8)));
    Insert({bytes, length}, head, hash, key, slot, count, first);
}

void VocabWordTable::Insert(std::string_view word, const Head& head, std::uint64_t hash,
                            std::uint64_t key, std::size_t slot, std::uint64_t count,
                            std::uint64_t first) {
    if (arena_.size() + word.size() > UINT32_MAX || entries_.size() >= UINT32_MAX - 1)
        throw std::length_error("too many different words");
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    arena_.insert(arena_.end(), word.begin(), word.end());
    entries_.push_back({offset, static_cast<std::uint32_t>(word.size()), hash, first, slot});
    slots_[slot] = {key | entries_.size(), count, head};
    // At most three quarters full, so that probes stay short.
    if (entries_.size() * 4 > slots_.size() * 3) Grow();
}

void VocabWordTable::Grow() {
    std::vector<Slot, HugePageAllocator<Slot>> slots(slots_.size() * 2, Slot{});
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
    // A table that held few words frees their slots alone.
    if (entries_.size() * 16 < slots_.size()) {
        for (const Entry& entry : entries_) slots_[entry.slot] = Slot{};
    } else {
        std::fill(slots_.begin(), slots_.end(), Slot{});
    }
    arena_.clear();
    entries_.clear();
}

}  // namespace analysis
