#include "text/word_counter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFirstSlots = 1024;

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 31;
    h *= 0x7fb5d329728ea185ULL;
    h ^= h >> 27;
    h *= 0x81dadef4bc2dd44dULL;
    return h ^ (h >> 33);
}

bool SameText(const std::uint64_t (&a)[3], const std::uint64_t (&b)[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

}  // namespace

WordCounter::Key WordCounter::MakeKey(std::string_view word) {
    Key key{};
    std::memcpy(key.text, word.data(), std::min(word.size(), kMaxWordLength));
    key.hash = Mix(key.text[0] * 0x9e3779b97f4a7c15ULL + key.text[1] * 0xc2b2ae3d27d4eb4fULL +
                   key.text[2] * 0x165667b19e3779f9ULL + word.size());
    return key;
}

std::size_t WordCounter::Probe(const Key& key, std::size_t length) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = key.hash >> 32;
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0) return i;
        if ((slot >> 32) == tag) {
            const Entry& entry = entries_[(slot & 0xffffffffULL) - 1];
            if (entry.length == length && SameText(entry.text, key.text)) return i;
        }
    }
}

std::int32_t* WordCounter::Find(std::string_view word) {
    if (slots_.empty() || word.size() > kMaxWordLength) return nullptr;
    const std::uint64_t slot = slots_[Probe(MakeKey(word), word.size())];
    return slot == 0 ? nullptr : &entries_[(slot & 0xffffffffULL) - 1].app;
}

void WordCounter::Insert(std::string_view word, std::uint16_t bucket) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const Key key = MakeKey(word);
    Entry entry{};
    std::memcpy(entry.text, key.text, sizeof entry.text);
    entry.app = 1;
    entry.bucket = bucket;
    entry.length = static_cast<std::uint8_t>(word.size());
    const std::size_t slot = Probe(key, word.size());
    entries_.push_back(entry);
    slots_[slot] = (key.hash >> 32 << 32) | entries_.size();
}

void WordCounter::Grow() {
    std::vector<std::uint64_t> grown(std::max(kFirstSlots, slots_.size() * 2), 0);
    slots_.swap(grown);  // A failed allocation above has changed nothing.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        const Key key = MakeKey(entries_[n].word());
        std::size_t i = key.hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = (key.hash >> 32 << 32) | (n + 1);
    }
}

std::vector<std::uint32_t> WordCounter::Ranked(std::size_t limit) const {
    std::vector<std::uint32_t> order(entries_.size());
    for (std::size_t n = 0; n < order.size(); ++n) order[n] = static_cast<std::uint32_t>(n);
    const auto before = [this](std::uint32_t a, std::uint32_t b) {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        if (x.app != y.app) return x.app > y.app;
        if (x.bucket != y.bucket) return x.bucket < y.bucket;
        return a < b;
    };
    const std::size_t kept = std::min(limit, order.size());
    std::partial_sort(order.begin(), order.begin() + kept, order.end(), before);
    order.resize(kept);
    return order;
}

void WordCounter::Clear() {
    std::vector<Entry>().swap(entries_);
    std::vector<std::uint64_t>().swap(slots_);
}
