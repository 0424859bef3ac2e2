#include "text/word_counter.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

constexpr std::size_t kFirstSlots = 1024;

std::uint64_t Load64(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint32_t Load32(const char* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The stored text is zero-padded to the full width, as the key is.
bool SameText(const char* stored, const std::uint64_t (&key)[3]) {
    return Load64(stored) == key[0] && Load64(stored + 8) == key[1] &&
           Load32(stored + 16) == key[2];
}

static_assert(sizeof(WordCounter::Entry) == 32);
static_assert(std::endian::native == std::endian::little, "words are packed little-endian");

}  // namespace

WordCounter::Key WordCounter::MakeKey(std::string_view word) {
    const std::size_t length = std::min(word.size(), kMaxWordLength);
    char padded[24] = {};
    std::memcpy(padded, word.data(), length);
    const std::uint64_t text[3] = {Load64(padded), Load64(padded + 8), Load64(padded + 16)};
    return MakeKey(text, length);
}

inline WordCounter::Entry& WordCounter::Probe(const Key& key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key.hash >> shift_;; i = (i + 1) & mask) {
        Entry& slot = slots_[i];
        if (slot.length == 0 || (slot.length == key.length && SameText(slot.text, key.text))) {
            return slot;
        }
    }
}

void WordCounter::Flush() {
    const std::size_t queued = queued_;
    queued_ = 0;  // Also when a word cannot be stored: the rest of the queue is dropped.
    for (std::size_t n = 0; n < queued; ++n) {
        const Key& key = queue_[n];
        if (!slots_.empty()) {
            Entry& slot = Probe(key);
            if (slot.length != 0) {
                if (slot.app < INT32_MAX) ++slot.app;  // Counts saturate instead of wrapping.
                continue;
            }
        }
        Add(key);
    }
}

void WordCounter::Add(const Key& key) {
    const std::uint16_t bucket =
        new_word_(std::string_view(reinterpret_cast<const char*>(key.text), key.length));
    if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
    Entry& slot = Probe(key);
    std::memcpy(slot.text, key.text, sizeof slot.text);  // The key's words are little-endian.
    slot.length = static_cast<std::uint8_t>(key.length);
    slot.bucket = bucket;
    slot.app = 1;
    slot.order = static_cast<std::uint32_t>(size_++);
}

std::int32_t* WordCounter::Find(std::string_view word) {
    Flush();
    if (slots_.empty() || word.size() > kMaxWordLength) return nullptr;
    Entry& slot = Probe(MakeKey(word));
    return slot.length == 0 ? nullptr : &slot.app;
}

std::size_t WordCounter::size() {
    Flush();
    return size_;
}

void WordCounter::Grow() {
    decltype(slots_) old(std::max(kFirstSlots, slots_.size() * 2), Entry{});
    slots_.swap(old);  // A failed allocation above has changed nothing.
    shift_ = 64 - std::countr_zero(slots_.size());
    for (const Entry& entry : old) {
        if (entry.length != 0) Probe(MakeKey(entry.word())) = entry;
    }
}

std::vector<WordCounter::Entry> WordCounter::Ranked(std::size_t limit) {
    Flush();
    std::vector<const Entry*> stored;
    stored.reserve(size_);
    for (const Entry& slot : slots_) {
        if (slot.length != 0) stored.push_back(&slot);
    }
    const auto before = [](const Entry* x, const Entry* y) {
        if (x->app != y->app) return x->app > y->app;
        if (x->bucket != y->bucket) return x->bucket < y->bucket;
        return x->order < y->order;
    };
    const std::size_t kept = std::min(limit, stored.size());
    std::partial_sort(stored.begin(), stored.begin() + kept, stored.end(), before);
    std::vector<Entry> ranked;
    ranked.reserve(kept);
    for (std::size_t n = 0; n < kept; ++n) ranked.push_back(*stored[n]);
    return ranked;
}

void WordCounter::Clear() {
    decltype(slots_)().swap(slots_);
    size_ = 0;
    shift_ = 64;
    queued_ = 0;
}
