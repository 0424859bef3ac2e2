#include "text/word_counter.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// A small text, or one chunk of a large one, holds few distinct words: the table starts with
// a few dozen slots and doubles as it fills.
constexpr std::size_t kFirstSlots = 32;
// The arena starts small on the heap; from this size on it is a mapping of its own, which
// grows in place or moves without copying.
constexpr std::size_t kFirstArenaBytes = 512;
constexpr std::size_t kMappedArenaBytes = std::size_t{1} << 16;

std::uint64_t Load64(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// All ones over the first `length` bytes of word `k` of a word's three.
constexpr auto kMasks = [] {
    std::array<std::array<std::uint64_t, 3>, WordCounter::kMaxWordLength + 1> masks{};
    for (std::size_t length = 0; length <= WordCounter::kMaxWordLength; ++length) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t bytes = std::clamp<std::size_t>(length, 8 * k, 8 * k + 8) - 8 * k;
            masks[length][k] =
                bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
        }
    }
    return masks;
}();

std::int32_t SaturatingSum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{a} + b, INT32_MAX));
}

static_assert(std::endian::native == std::endian::little, "words are packed little-endian");

}  // namespace

WordCounter::WordCounter(NewWord new_word) : new_word_(std::move(new_word)) {}

WordCounter::WordCounter(WordCounter&& other) noexcept
    : new_word_(std::move(other.new_word_)),
      tags_(std::move(other.tags_)),
      slots_(std::move(other.slots_)),
      size_(std::exchange(other.size_, 0)),
      shift_(std::exchange(other.shift_, 64)),
      arena_(std::exchange(other.arena_, nullptr)),
      arena_bytes_(std::exchange(other.arena_bytes_, 0)),
      used_units_(std::exchange(other.used_units_, 0)),
      queue_(other.queue_),
      head_(std::exchange(other.head_, 0)),
      queued_(std::exchange(other.queued_, 0)) {}

WordCounter& WordCounter::operator=(WordCounter&& other) noexcept {
    if (this != &other) {
        Clear();
        new_word_ = std::move(other.new_word_);
        tags_.swap(other.tags_);
        slots_.swap(other.slots_);
        std::swap(size_, other.size_);
        std::swap(shift_, other.shift_);
        std::swap(arena_, other.arena_);
        std::swap(arena_bytes_, other.arena_bytes_);
        std::swap(used_units_, other.used_units_);
        queue_ = other.queue_;
        std::swap(head_, other.head_);
        std::swap(queued_, other.queued_);
    }
    return *this;
}

WordCounter::~WordCounter() { Clear(); }

WordCounter::Key WordCounter::MakeKey(std::string_view word) {
    const std::size_t length = std::min(word.size(), kMaxWordLength);
    char padded[24] = {};
    std::memcpy(padded, word.data(), length);
    const std::uint64_t text[3] = {Load64(padded), Load64(padded + 8), Load64(padded + 16)};
    return MakeKey(text, length);
}

// The arena's slack makes whole-word loads past the last record's word safe.
inline WordCounter::Key WordCounter::KeyOf(const char* record) {
    const char* const text = record + kRecordHeader;
    const std::size_t length = static_cast<unsigned char>(record[6]);
    const auto& mask = kMasks[length];
    const std::uint64_t words[3] = {Load64(text) & mask[0], Load64(text + 8) & mask[1],
                                    Load64(text + 16) & mask[2]};
    return MakeKey(words, length);
}

// The record's bytes past the word belong to the next record (or the block's slack), so
// they are masked off before the comparison.
inline bool WordCounter::Holds(const char* record, const Key& key) {
    if (static_cast<unsigned char>(record[6]) != key.length) return false;
    const char* const text = record + kRecordHeader;
    const auto& mask = kMasks[key.length];
    return ((Load64(text) ^ key.text[0]) & mask[0]) == 0 &&
           ((Load64(text + 8) ^ key.text[1]) & mask[1]) == 0 &&
           ((Load64(text + 16) ^ key.text[2]) & mask[2]) == 0;
}

inline std::size_t WordCounter::Probe(const Key& key) const {
    const std::size_t mask = tags_.size() - 1;
    const std::uint8_t tag = TagOf(key);
    for (std::size_t i = key.hash >> shift_;; i = (i + 1) & mask) {
        const std::uint8_t found = tags_[i];
        if (found == 0 || (found == tag && Holds(RecordAt(slots_[i]), key))) return i;
    }
}

void WordCounter::Flush() {
    while (queued_ > 0) TakeOldest();
}

void WordCounter::TakeOldest() {
    const Queued& oldest = queue_[head_];
    head_ = (head_ + 1) % kQueued;
    --queued_;
    try {
        Take(oldest.key, oldest.count);
    } catch (...) {
        queued_ = 0;  // A word that cannot be stored drops the rest of the queue.
        throw;
    }
}

inline void WordCounter::Take(const Key& key, std::int32_t count) {
    std::size_t slot = 0;
    if (!tags_.empty()) {
        slot = Probe(key);
        if (tags_[slot] != 0) {
            std::int32_t& app = CountOf(RecordAt(slots_[slot]));
            app = SaturatingSum(app, count);  // Counts saturate instead of wrapping.
            return;
        }
    }
    Add(key, count, slot);
}

void WordCounter::TakeNow(const Key& key) { Take(key, 1); }

void WordCounter::Add(const Key& key, std::int32_t count, std::size_t slot) {
    const std::uint16_t bucket =
        new_word_(std::string_view(reinterpret_cast<const char*>(key.text), key.length));
    if ((size_ + 1) * 8 > tags_.size() * 7) {
        Grow();
        slot = Probe(key);
    }
    if (size_ >= UINT32_MAX) throw std::bad_alloc();  // The order would not fit its field.
    const Ref ref = NewRecord(kRecordHeader + key.length);
    char* const record = RecordAt(ref);
    CountOf(record) = count;
    std::memcpy(record + 4, &bucket, sizeof bucket);
    record[6] = static_cast<char>(key.length);
    std::memcpy(record + kRecordHeader, key.text, key.length);
    Place(slot, key, ref);
    ++size_;
}

WordCounter::Ref WordCounter::NewRecord(std::size_t bytes) {
    const std::size_t units = (bytes + 3) / 4;
    // References count units from 1 in 32 bits; past that the arena is full.
    if (used_units_ + units >= UINT32_MAX) throw std::bad_alloc();
    const std::size_t needed = 4 * (used_units_ + units) + kArenaSlack;
    if (needed > arena_bytes_) GrowArena(needed);
    const Ref ref = static_cast<Ref>(used_units_ + 1);
    used_units_ += units;
    return ref;
}

void WordCounter::GrowArena(std::size_t needed) {
    std::size_t bytes_wanted = std::max(kFirstArenaBytes, 2 * arena_bytes_);
    while (bytes_wanted < needed) bytes_wanted *= 2;
    if (bytes_wanted < kMappedArenaBytes) {
        void* const grown = std::realloc(arena_, bytes_wanted);
        if (grown == nullptr) throw std::bad_alloc();
        // The bytes past the records read as zeros, as those of a fresh mapping do.
        std::memset(static_cast<char*>(grown) + arena_bytes_, 0, bytes_wanted - arena_bytes_);
        arena_ = static_cast<char*>(grown);
    } else if (arena_bytes_ < kMappedArenaBytes) {
        void* const mapped = ::mmap(nullptr, bytes_wanted, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        if (arena_ != nullptr) std::memcpy(mapped, arena_, 4 * used_units_);
        std::free(arena_);
        arena_ = static_cast<char*>(mapped);
    } else {
        void* const grown = ::mremap(arena_, arena_bytes_, bytes_wanted, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED) throw std::bad_alloc();
        arena_ = static_cast<char*>(grown);
    }
    arena_bytes_ = bytes_wanted;
}

void WordCounter::Append(WordCounter& later) {
    later.Flush();
    later.ForEachRecord([this](char* record, Ref) { Enqueue(KeyOf(record), CountOf(record)); });
    Flush();
}

std::vector<std::vector<std::uint32_t>> WordCounter::GroupsByBucket(std::size_t groups) {
    Flush();
    std::vector<std::vector<std::uint32_t>> grouped(groups);
    ForEachRecord([&](const char* record, Ref ref) {
        std::uint16_t bucket;
        std::memcpy(&bucket, record + 4, sizeof bucket);
        grouped[bucket % groups].push_back(ref);
    });
    return grouped;
}

void WordCounter::AppendGroup(const WordCounter& later, const std::vector<std::uint32_t>& group) {
    for (const Ref ref : group) {
        char* const record = later.RecordAt(ref);
        Enqueue(KeyOf(record), CountOf(record));
    }
    Flush();
}

template <class Visit>
void WordCounter::ForEachRecord(Visit visit) const {
    for (std::size_t unit = 0; unit < used_units_;) {
        char* const record = arena_ + 4 * unit;
        visit(record, static_cast<Ref>(unit + 1));
        unit += (kRecordHeader + static_cast<unsigned char>(record[6]) + 3) / 4;
    }
}

std::int32_t* WordCounter::Find(std::string_view word) {
    Flush();
    if (tags_.empty() || word.size() > kMaxWordLength) return nullptr;
    const std::size_t slot = Probe(MakeKey(word));
    return tags_[slot] == 0 ? nullptr : &CountOf(RecordAt(slots_[slot]));
}

std::size_t WordCounter::size() {
    Flush();
    return size_;
}

void WordCounter::Grow() {
    const std::size_t slots = std::max(kFirstSlots, tags_.size() * 2);
    decltype(tags_) tags(slots, 0);
    decltype(slots_) refs(slots, Ref{0});
    tags_.swap(tags);  // A failed allocation above has changed nothing.
    slots_.swap(refs);
    shift_ = 64 - std::countr_zero(slots);
    // The records in arena order: the words are read in order, only the slots at random.
    ForEachRecord([this](const char* record, Ref ref) {
        const Key key = KeyOf(record);
        Place(Probe(key), key, ref);
    });
}

std::vector<WordCounter::Entry> WordCounter::Ranked(std::size_t limit) {
    Flush();
    // The best `limit` so far in a heap whose top is the worst of them; records come in
    // first-occurrence order, so a record's order is its place in the walk.
    const auto before = [](const Entry& x, const Entry& y) {
        if (x.app != y.app) return x.app > y.app;
        if (x.bucket != y.bucket) return x.bucket < y.bucket;
        return x.order < y.order;
    };
    std::vector<Entry> ranked;
    ranked.reserve(std::min(limit, size_));
    if (limit == 0) return ranked;
    std::uint32_t order = 0;
    ForEachRecord([&](const char* record, Ref) {
        Entry entry{};
        std::memcpy(&entry.app, record, sizeof entry.app);
        std::memcpy(&entry.bucket, record + 4, sizeof entry.bucket);
        const std::string_view word = WordOf(record);
        entry.length = static_cast<std::uint8_t>(word.size());
        std::memcpy(entry.text, word.data(), word.size());
        entry.order = order++;
        if (ranked.size() < limit) {
            ranked.push_back(entry);
            std::push_heap(ranked.begin(), ranked.end(), before);
        } else if (before(entry, ranked.front())) {
            std::pop_heap(ranked.begin(), ranked.end(), before);
            ranked.back() = entry;
            std::push_heap(ranked.begin(), ranked.end(), before);
        }
    });
    std::sort_heap(ranked.begin(), ranked.end(), before);
    return ranked;
}

std::size_t WordCounter::MemoryBytes() const {
    // Pages of the arena that no record has reached yet are never touched, so they take no
    // memory.
    return tags_.capacity() + slots_.capacity() * sizeof(Ref) + 4 * used_units_ + kArenaSlack;
}

void WordCounter::Clear() {
    decltype(tags_)().swap(tags_);
    decltype(slots_)().swap(slots_);
    if (arena_bytes_ >= kMappedArenaBytes) {
        ::munmap(arena_, arena_bytes_);
    } else {
        std::free(arena_);
    }
    arena_ = nullptr;
    arena_bytes_ = 0;
    used_units_ = 0;
    size_ = 0;
    shift_ = 64;
    head_ = 0;
    queued_ = 0;
}

void WordCounter::Forget() {
    std::fill(tags_.begin(), tags_.end(), std::uint8_t{0});
    used_units_ = 0;
    size_ = 0;
    head_ = 0;
    queued_ = 0;
}
