// Occurrence counts of the distinct words of one text. Each word remembers its bucket number
// (the text document's hash_func, asked once, when the word is first stored) and the order of
// its first occurrence, which together break ties when the counts are ranked. No Qt; one
// thread per counter.
//
// Memory grows with the distinct words only, and by little more than the words themselves:
// every distinct word is one record (its count, bucket, length and bytes, 7 bytes plus the
// word, rounded up to 4) appended to one arena in first-occurrence order, and
// a flat open-addressing table holds one 4-byte reference and one byte of the word's hash
// per slot. Growing either moves no word.
//
// Counting is fast on large texts because words wait in a short queue: the slot and then the
// record of each queued word are fetched from memory ahead, so a rare word seldom waits for
// memory; a probe reads a record only where the hash byte matches. Everything that
// looks at the counts takes in the queued words first, so the queue is never visible. A small
// table, which stays in the cache, takes each word in at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/huge_page_allocator.h"

class WordCounter {
  public:
    // The longest word the counter stores; longer tokens are never words.
    static constexpr std::size_t kMaxWordLength = 20;

    // One distinct word with its count, as Ranked hands it out.
    struct Entry {
        char text[kMaxWordLength];  // The word, zero-padded.
        std::uint8_t length;        // Bytes of the word.
        std::uint16_t bucket;       // Bucket number of the word, 0 to 499.
        std::int32_t app;           // Occurrences, at least 1; stops at INT32_MAX.
        std::uint32_t order;        // Number of distinct words counted before this one.

        std::string_view word() const { return {text, length}; }
    };

    // Gives the bucket number of a word that is about to be stored for the first time. An
    // exception it throws stops the count as a failed allocation would.
    using NewWord = std::function<std::uint16_t(std::string_view word)>;

    explicit WordCounter(NewWord new_word);
    WordCounter(WordCounter&&) noexcept;
    WordCounter& operator=(WordCounter&&) noexcept;
    ~WordCounter();

    // Counts one occurrence of a word of `length` bytes (1 to kMaxWordLength); a word counted
    // for the first time starts at 1. `text` holds the word zero-padded in three little-endian
    // words. Throws std::bad_alloc when the table cannot grow (the words queued then are lost;
    // the words counted before stay).
    void Count(const std::uint64_t (&text)[3], std::size_t length) {
        // Never past queued words: they were counted first.
        if (tags_.size() < kDirectSlots && queued_ == 0) {
            TakeNow(MakeKey(text, length));
            return;
        }
        Enqueue(MakeKey(text, length), 1);
    }

    // Takes in the queued words. Throws as Count does.
    void Flush();

    // Adds every word of `later`, the counts of a text that follows this one, as if that text
    // had been counted here: counts add up, and its words new here come after the words
    // already here in the order of their first occurrence there. Throws as Count does.
    void Append(WordCounter& later);

    // The words in groups by bucket modulo `groups`, each group in the order of first
    // occurrence: handles for AppendGroup, valid until `this` changes.
    std::vector<std::vector<std::uint32_t>> GroupsByBucket(std::size_t groups);
    // As Append, for one group of `later`'s words.
    void AppendGroup(const WordCounter& later, const std::vector<std::uint32_t>& group);

    // The count of `word`, or null when it has not been counted. Takes in the queued words
    // first (and throws as Flush does). The pointer stays valid until the next Count, Flush
    // or Clear.
    std::int32_t* Find(std::string_view word);

    // Number of distinct words counted, queued words included (throws as Flush does).
    std::size_t size();

    // The at most `limit` words with the largest counts, in rank order: larger count first,
    // then lower bucket, then earlier first occurrence. Takes in the queued words first.
    // Throws std::bad_alloc when it cannot get its working space.
    std::vector<Entry> Ranked(std::size_t limit);

    // Bytes held for the words and the table, to measure the memory per distinct word.
    std::size_t MemoryBytes() const;

    // Forgets every word and gives the table's memory back.
    void Clear();
    // Forgets every word but keeps the memory, for counting another text of about the same
    // number of distinct words.
    void Forget();

  private:
    // The word as three zero-padded little-endian words, and its hash.
    struct Key {
        std::uint64_t text[3];
        std::size_t length;
        std::uint64_t hash;
    };
    // A word waiting in the queue, and how many times to count it.
    struct Queued {
        Key key;
        std::int32_t count;
    };
    // Multiplicative hashing: the products mix every bit of the words into the high bits,
    // and the table takes its slot number from the high bits.
    static Key MakeKey(const std::uint64_t (&text)[3], std::size_t length) {
        return {{text[0], text[1], text[2]},
                length,
                (text[0] * 0x9e3779b97f4a7c15ULL + text[1]) * 0xc2b2ae3d27d4eb4fULL +
                    text[2] * 0x165667b19e3779f9ULL + length * 0x27d4eb2f165667c5ULL};
    }
    static Key MakeKey(std::string_view word);
    // The key of the word a record holds.
    static Key KeyOf(const char* record);

    // A record starts on a 4-byte unit of the arena; a reference is 1 + its unit number.
    using Ref = std::uint32_t;
    static constexpr std::size_t kRecordHeader = 7;  // Count (4), bucket (2), length (1).
    // Bytes readable past the last record, so that a word is compared in whole words.
    static constexpr std::size_t kArenaSlack = 24;

    char* RecordAt(Ref ref) const { return arena_ + 4 * (std::size_t{ref} - 1); }
    // Where a prefetch of reference `ref`'s record looks. Reference 0 (an empty slot) gives an
    // address just before the arena, harmless to prefetch; it is worked out as a number,
    // since a pointer may not point there.
    const void* PrefetchAt(Ref ref) const {
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(arena_) +
                                             4 * (std::uintptr_t{ref} - 1));
    }
    static std::int32_t& CountOf(char* record) { return *reinterpret_cast<std::int32_t*>(record); }
    static bool Holds(const char* record, const Key& key);
    static std::string_view WordOf(const char* record) {
        return {record + kRecordHeader, static_cast<unsigned char>(record[6])};
    }

    // A slot's hash byte: 0 marks an empty slot, any other the hash's next bits.
    std::uint8_t TagOf(const Key& key) const {
        return static_cast<std::uint8_t>((key.hash >> (shift_ - 8)) | 0x80);
    }
    // The number of the slot holding `key`, or of the empty one where it belongs.
    std::size_t Probe(const Key& key) const;
    // Fills the empty slot `slot` with `ref` for `key`.
    void Place(std::size_t slot, const Key& key, Ref ref) {
        tags_[slot] = TagOf(key);
        slots_[slot] = ref;
    }
    // Queues `count` occurrences of `key`, fetching ahead what it will need.
    void Enqueue(const Key& key, std::int32_t count) {
        Queued& next = queue_[(head_ + queued_) % kQueued];
        next.key = key;
        next.count = count;
        if (!tags_.empty()) {
            __builtin_prefetch(&tags_[key.hash >> shift_]);
            __builtin_prefetch(&slots_[key.hash >> shift_]);
            // The slot of a word queued a while ago has arrived by now: fetch its record.
            if (queued_ >= kQueued / 2) {
                const Key& earlier = queue_[(head_ + queued_ - kQueued / 2) % kQueued].key;
                __builtin_prefetch(PrefetchAt(slots_[earlier.hash >> shift_]), 1);
            }
        }
        if (++queued_ == kQueued) TakeOldest();
    }
    // A table of fewer slots than this stays in the cache: a word is taken in at once.
    static constexpr std::size_t kDirectSlots = std::size_t{1} << 17;
    // Takes in one occurrence of `key` now.
    void TakeNow(const Key& key);
    // Takes in the word queued first.
    void TakeOldest();
    // Adds `count` occurrences of `key`.
    void Take(const Key& key, std::int32_t count);
    // Stores a word that is not in the table yet, with `count` occurrences.
    // `slot` is the empty one Probe found for it, unless the table is still empty.
    void Add(const Key& key, std::int32_t count, std::size_t slot);
    // Room for one more record in the arena.
    Ref NewRecord(std::size_t bytes);
    // Makes the arena at least `needed` bytes long, keeping its records.
    void GrowArena(std::size_t needed);
    void Grow();
    // Calls `visit(record, ref)` for every record in first-occurrence order.
    template <class Visit>
    void ForEachRecord(Visit visit) const;

    static constexpr std::size_t kQueued = 16;

    NewWord new_word_;
    // Linear probing over a power-of-two number of slots, at most seven eighths used: the hash
    // bytes keep long probes cheap, and the table small.
    std::vector<std::uint8_t, HugePageAllocator<std::uint8_t>> tags_;
    std::vector<Ref, HugePageAllocator<Ref>> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;  // 64 minus log2 of the number of slots: the hash's high bits index.
    // The records, back to back in one block that grows (records are found by offset, so
    // moving costs nothing): a small one on the heap, a large one a mapping of its own that
    // grows in place or moves whole, where only the bytes used are ever touched.
    char* arena_ = nullptr;
    std::size_t arena_bytes_ = 0;        // Size of the mapping.
    std::size_t used_units_ = 0;         // Units of 4 bytes taken by records.
    std::array<Queued, kQueued> queue_;  // A ring: the oldest word at head_.
    std::size_t head_ = 0;
    std::size_t queued_ = 0;
};
