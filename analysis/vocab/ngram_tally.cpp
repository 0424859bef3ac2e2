#include "analysis/vocab/ngram_tally.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "records/chunk_threads.h"
#include "text/huge_page_allocator.h"

namespace analysis {

namespace {

constexpr std::uint64_t kOrdinalMask = (std::uint64_t{1} << kGramPieceShift) - 1;
// The merged words and n-grams are split by the top six bits of their hash, so that each
// part merges on its own thread.
constexpr std::size_t kParts = 64;
std::size_t PartOf(std::uint64_t hash) { return hash >> 58; }
// A merged word's id: (part << kWordPartShift) | its place among the words of its part.
constexpr int kWordPartShift = 26;
constexpr std::uint32_t kWordIndexMask = (std::uint32_t{1} << kWordPartShift) - 1;

// Runs job(i) for i below `count` on up to `threads` threads; the first exception any job
// throws is thrown again once all have returned.
template <typename Job>
void OnThreads(std::size_t count, unsigned threads, Job job) {
    struct NoScratch {};
    std::exception_ptr failure;
    std::mutex mutex;
    records::ForEachChunkOnThreads<NoScratch>(
        count, static_cast<int>(std::max(1u, threads)), [&](std::size_t i, NoScratch&) {
            try {
                job(i);
                return true;
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                return false;
            }
        });
    if (failure) std::rethrow_exception(failure);
}

// An n-gram's ids, two to a number: word i in the low half of number i / 2 when i is even.
template <std::size_t K>
using Key = std::array<std::uint64_t, K>;

template <std::size_t K>
std::uint32_t IdAt(const Key<K>& key, unsigned i) {
    return static_cast<std::uint32_t>(key[i / 2] >> (i % 2 ? 32 : 0));
}

template <std::size_t K>
std::uint64_t HashOf(const Key<K>& key) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (const std::uint64_t part : key) {
        h = (h ^ part) * 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 31;
    }
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 29);
}

// n-grams with their counts and first occurrences: an open-addressing table of slots read
// at random, a free slot's count 0.
template <std::size_t K>
class GramTable {
  public:
    struct Slot {
        Key<K> key;
        std::uint64_t count;
        std::uint64_t first;
    };

    explicit GramTable(std::size_t slots = 2) { Resize(slots); }

    void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

    // Adds `count` occurrences of `key` (hash `hash`), the first at `first`: counts add, the
    // first occurrence is the least.
    void Add(const Key<K>& key, std::uint64_t hash, std::uint64_t count, std::uint64_t first) {
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.count == 0) {
                slot = {key, count, first};
                // At most three quarters full, so that probes stay short.
                if (++size_ * 4 > slots_.size() * 3) Resize(slots_.size() * 2);
                return;
            }
            if (slot.key == key) {
                slot.count += count;
                slot.first = std::min(slot.first, first);
                return;
            }
        }
    }

    // Room for `grams` n-grams without growing.
    void Reserve(std::size_t grams) {
        const std::size_t slots = std::bit_ceil(grams * 4 / 3 + 2);
        if (slots > slots_.size()) Resize(slots);
    }

    const std::vector<Slot, HugePageAllocator<Slot>>& Slots() const { return slots_; }
    std::size_t Size() const { return size_; }
    // Forgets every n-gram and gives the memory back.
    void Free() {
        std::vector<Slot, HugePageAllocator<Slot>>().swap(slots_);
        size_ = 0;
        mask_ = 0;
    }

  private:
    void Resize(std::size_t slots) {
        std::vector<Slot, HugePageAllocator<Slot>> old(slots, Slot{});
        old.swap(slots_);
        mask_ = slots - 1;
        for (const Slot& slot : old) {
            if (slot.count == 0) continue;
            std::size_t at = HashOf(slot.key) & mask_;
            while (slots_[at].count != 0) at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    std::vector<Slot, HugePageAllocator<Slot>> slots_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
};

}  // namespace

// The tally's table behind the interface that does not know the size of its keys.
class NgramTally::Grams {
  public:
    virtual ~Grams() = default;
};

namespace {

template <std::size_t K>
class TallyGrams : public NgramTally::Grams {
  public:
    GramTable<K> table{1024};
};

// n-grams on their way into a table, each added a few n-grams after its slot was fetched,
// so that the cache misses of those in the queue overlap.
template <std::size_t K>
class GramQueue {
  public:
    explicit GramQueue(GramTable<K>& table) : table_(table) {}
    ~GramQueue() { Flush(); }

    void Push(const Key<K>& key, std::uint64_t first) {
        const std::uint64_t hash = HashOf(key);
        table_.Prefetch(hash);
        if (size_ == kDepth) {
            const Queued& oldest = queued_[start_];
            table_.Add(oldest.key, oldest.hash, 1, oldest.first);
            start_ = (start_ + 1) % kDepth;
            --size_;
        }
        queued_[(start_ + size_++) % kDepth] = {key, hash, first};
    }
    void Flush() {
        for (; size_ > 0; --size_, start_ = (start_ + 1) % kDepth)
            table_.Add(queued_[start_].key, queued_[start_].hash, 1, queued_[start_].first);
    }

  private:
    static constexpr std::size_t kDepth = 16;
    struct Queued {
        Key<K> key;
        std::uint64_t hash;
        std::uint64_t first;
    };
    GramTable<K>& table_;
    std::array<Queued, kDepth> queued_;
    std::size_t start_ = 0;
    std::size_t size_ = 0;
};

template <std::size_t K>
std::uint64_t AddGrams(GramTable<K>& table, unsigned n, std::size_t piece,
                       const VocabWordIds& words, const std::vector<std::uint64_t>& starts,
                       std::uint64_t& stopped) {
    GramQueue<K> queue(table);
    std::array<std::uint32_t, 5> last{};  // The ids of the last n kept words, oldest first.
    const std::uint64_t base = static_cast<std::uint64_t>(piece) << kGramPieceShift;
    std::uint64_t grams = 0;
    std::size_t run = 0;  // Kept words in a row, up to and including the current one.
    std::size_t next = 0;  // The first sentence that starts after the current word.
    bool started = false;
    for (std::size_t i = 0; i < words.ids.size(); ++i) {
        const std::uint32_t id = words.ids[i];
        if (id == VocabWordIds::kStopped) {
            ++stopped;
            run = 0;
            continue;
        }
        const std::size_t before = next;
        while (next < starts.size() && starts[next] <= words.at[i]) ++next;
        if (next != before || !started) {
            run = 0;
            started = true;
        }
        for (unsigned j = 0; j + 1 < n; ++j) last[j] = last[j + 1];
        last[n - 1] = id;
        if (++run < n) continue;
        Key<K> key{};
        for (unsigned j = 0; j < n; ++j)
            key[j / 2] |= std::uint64_t{last[j]} << (j % 2 ? 32 : 0);
        queue.Push(key, base | grams++);
    }
    return grams;
}

// How many numbers the key of an n-gram of n words takes.
std::size_t KeySize(unsigned n) { return (n + 1) / 2; }

}  // namespace

NgramTally::NgramTally(unsigned n) : n_(n) {
    if (n < 2 || n > 5) throw std::invalid_argument("n-grams of 2 to 5 words");
    switch (KeySize(n)) {
        case 1: grams_ = std::make_unique<TallyGrams<1>>(); break;
        case 2: grams_ = std::make_unique<TallyGrams<2>>(); break;
        default: grams_ = std::make_unique<TallyGrams<3>>(); break;
    }
}

NgramTally::~NgramTally() = default;

std::uint64_t NgramTally::AddPiece(std::size_t piece, const VocabWordIds& words,
                                   const std::vector<std::uint64_t>& sentence_starts,
                                   std::uint64_t& stopped) {
    switch (KeySize(n_)) {
        case 1:
            return AddGrams(static_cast<TallyGrams<1>&>(*grams_).table, n_, piece, words,
                            sentence_starts, stopped);
        case 2:
            return AddGrams(static_cast<TallyGrams<2>&>(*grams_).table, n_, piece, words,
                            sentence_starts, stopped);
        default:
            return AddGrams(static_cast<TallyGrams<3>&>(*grams_).table, n_, piece, words,
                            sentence_starts, stopped);
    }
}

class MergedNgrams::Impl {
  public:
    virtual ~Impl() = default;
    virtual std::vector<Gram> Grams(unsigned threads) const = 0;
    virtual std::string Spell(std::uint64_t ref) const = 0;
};

namespace {

template <std::size_t K>
class MergedOf : public MergedNgrams::Impl {
  public:
    MergedOf(const std::vector<NgramTally*>& tallies, const std::vector<std::uint64_t>& piece_start,
             unsigned n, unsigned threads)
        : n_(n) {
        const std::size_t count = tallies.size();
        // The words of every dictionary, each merged into the part its hash picks, and the
        // merged id of each.
        std::vector<std::array<std::vector<std::uint32_t>, kParts>> by_part(count);
        OnThreads(count, threads, [&](std::size_t t) {
            const auto& entries = tallies[t]->Dictionary().Entries();
            for (std::uint32_t i = 0; i < entries.size(); ++i)
                by_part[t][PartOf(entries[i].hash)].push_back(i);
        });
        std::vector<std::vector<std::uint32_t>> merged_id(count);
        for (std::size_t t = 0; t < count; ++t)
            merged_id[t].resize(tallies[t]->Dictionary().Size());
        OnThreads(kParts, threads, [&](std::size_t part) {
            for (std::size_t t = 0; t < count; ++t) {
                const VocabWordTable& dictionary = tallies[t]->Dictionary();
                for (const std::uint32_t i : by_part[t][part]) {
                    const VocabWordTable::Entry& entry = dictionary.Entries()[i];
                    const std::uint32_t index =
                        words_[part].Intern(dictionary.Word(entry), entry.hash);
                    if (index > kWordIndexMask) throw std::length_error("too many different words");
                    merged_id[t][i] = static_cast<std::uint32_t>(part << kWordPartShift) | index;
                }
                std::vector<std::uint32_t>().swap(by_part[t][part]);
            }
        });
        // Every merged word in one list, for spelling: the words of part p from word_start_[p].
        for (std::size_t part = 0; part < kParts; ++part)
            word_start_[part + 1] = word_start_[part] + words_[part].Size();
        spellings_.resize(word_start_[kParts]);
        OnThreads(kParts, threads, [&](std::size_t part) {
            const VocabWordTable& words = words_[part];
            for (std::size_t i = 0; i < words.Size(); ++i)
                spellings_[word_start_[part] + i] = words.Word(words.Entries()[i]);
        });
        // The n-grams of every tally in the merged ids, with their first occurrences in the
        // text, each sent to the part its hash picks; then each part merged on its own.
        using Slot = typename GramTable<K>::Slot;
        std::vector<std::array<std::vector<Slot>, kParts>> grams(count);
        OnThreads(count, threads, [&](std::size_t t) {
            GramTable<K>& table = static_cast<TallyGrams<K>&>(tallies[t]->Table()).table;
            const std::vector<std::uint32_t>& ids = merged_id[t];
            const auto& slots = table.Slots();
            // The part of each n-gram first, so that each part's list is made at its size.
            std::vector<std::uint8_t> part_of(slots.size());
            std::array<std::size_t, kParts> sizes{};
            const auto merged_key = [&](const Slot& slot) {
                Key<K> key{};
                for (unsigned j = 0; j < n_; ++j)
                    key[j / 2] |= std::uint64_t{ids[IdAt(slot.key, j)]} << (j % 2 ? 32 : 0);
                return key;
            };
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (slots[i].count == 0) continue;
                part_of[i] = static_cast<std::uint8_t>(PartOf(HashOf(merged_key(slots[i]))));
                ++sizes[part_of[i]];
            }
            for (std::size_t part = 0; part < kParts; ++part) grams[t][part].reserve(sizes[part]);
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const Slot& slot = slots[i];
                if (slot.count == 0) continue;
                const std::uint64_t first =
                    piece_start[slot.first >> kGramPieceShift] + (slot.first & kOrdinalMask);
                grams[t][part_of[i]].push_back({merged_key(slot), slot.count, first});
            }
            table.Free();
        });
        OnThreads(kParts, threads, [&](std::size_t part) {
            std::size_t total = 0;
            for (std::size_t t = 0; t < count; ++t) total += grams[t][part].size();
            GramTable<K>& table = grams_[part];
            table.Reserve(total);
            for (std::size_t t = 0; t < count; ++t) {
                for (const Slot& gram : grams[t][part])
                    table.Add(gram.key, HashOf(gram.key), gram.count, gram.first);
                std::vector<Slot>().swap(grams[t][part]);
            }
        });
    }

    std::vector<MergedNgrams::Gram> Grams(unsigned threads) const override {
        std::array<std::size_t, kParts + 1> start{};
        for (std::size_t part = 0; part < kParts; ++part)
            start[part + 1] = start[part] + grams_[part].Size();
        std::vector<MergedNgrams::Gram> all(start[kParts]);
        OnThreads(kParts, threads, [&](std::size_t part) {
            const auto& slots = grams_[part].Slots();
            MergedNgrams::Gram* out = all.data() + start[part];
            for (std::size_t i = 0; i < slots.size(); ++i)
                if (slots[i].count != 0) *out++ = {slots[i].count, slots[i].first, (part << 32) | i};
        });
        return all;
    }

    std::string Spell(std::uint64_t ref) const override {
        const Key<K>& key = grams_[ref >> 32].Slots()[ref & 0xffffffffULL].key;
        std::string spelt;
        std::array<std::string_view, 5> words;
        std::size_t size = n_ - 1;
        for (unsigned j = 0; j < n_; ++j) {
            const std::uint32_t id = IdAt(key, j);
            words[j] = spellings_[word_start_[id >> kWordPartShift] + (id & kWordIndexMask)];
            size += words[j].size();
        }
        spelt.reserve(size);
        for (unsigned j = 0; j < n_; ++j) {
            if (j) spelt.push_back(' ');
            spelt.append(words[j]);
        }
        return spelt;
    }

  private:
    unsigned n_;
    std::array<VocabWordTable, kParts> words_{MakeTables()};
    std::array<GramTable<K>, kParts> grams_;
    std::array<std::size_t, kParts + 1> word_start_{};
    std::vector<std::string_view> spellings_;  // Of every merged word, part after part.

    static std::array<VocabWordTable, kParts> MakeTables() {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<VocabWordTable, kParts>{((void)I, VocabWordTable(2))...};
        }(std::make_index_sequence<kParts>());
    }
};

}  // namespace

MergedNgrams::MergedNgrams(const std::vector<NgramTally*>& tallies,
                           const std::vector<std::uint64_t>& piece_start, unsigned threads) {
    const unsigned n = tallies.empty() ? 2 : tallies.front()->N();
    switch (KeySize(n)) {
        case 1: impl_ = std::make_unique<MergedOf<1>>(tallies, piece_start, n, threads); break;
        case 2: impl_ = std::make_unique<MergedOf<2>>(tallies, piece_start, n, threads); break;
        default: impl_ = std::make_unique<MergedOf<3>>(tallies, piece_start, n, threads); break;
    }
}

MergedNgrams::~MergedNgrams() = default;

std::vector<MergedNgrams::Gram> MergedNgrams::Grams(unsigned threads) const {
    return impl_->Grams(threads);
}

std::string MergedNgrams::Spell(std::uint64_t ref) const { return impl_->Spell(ref); }

}  // namespace analysis
