#include "analysis/vocab/vocab.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "analysis/vocab/collocates_counter.h"
#include "analysis/vocab/long_line_break.h"
#include "analysis/vocab/ngram_counter.h"
#include "analysis/vocab/ngram_tally.h"
#include "analysis/vocab/sentence_breaks.h"
#include "analysis/vocab/vocab_decoder.h"
#include "analysis/vocab/vocab_stop_words.h"
#include "analysis/vocab/vocab_word_table.h"
#include "records/chunk_threads.h"

namespace analysis {

namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;
// Buffers of pieces counted kept for the reader to fill again.
constexpr std::size_t kSpareBuffers = 4;
// The words are merged into this many tables by their hash, so that pieces merge on several
// threads at once; a word always lands in the same one.
constexpr std::size_t kShards = 64;
// A word's first occurrence is kept as (piece << kPieceShift) | ordinal within the piece,
// which orders like the occurrence itself and is turned into the text's ordinal at the end.
constexpr int kPieceShift = 40;
constexpr std::uint64_t kOrdinalMask = (std::uint64_t{1} << kPieceShift) - 1;

std::size_t ShardOf(std::uint64_t hash) { return hash >> 58; }  // The top six bits.

// A piece of the text, cut just after a line feed (or at the end of the text), where word
// boundaries fall whatever comes before or after: as bytes that the worker decodes, or as
// text decoded already.
struct Piece {
    std::size_t index = 0;
    std::string bytes;
    std::u16string text;
};

// A word of a piece as it is merged: its bytes (in the piece's table), hash, count and
// first occurrence in the piece.
struct PieceWord {
    std::string_view word;
    std::uint64_t hash;
    std::uint64_t count;
    std::uint64_t first;
};

// The words of one piece, counted, and split by the table each goes to.
struct CountedPiece {
    std::size_t index = 0;
    PieceCounts counts;
    VocabWordTable together{64};  // With a node: the words in its spans, with their counts.
    // The words of each table side by side, so that merging them reads no more of the
    // piece's table than their bytes.
    std::array<std::vector<PieceWord>, kShards> by_shard;
    std::atomic<std::size_t> shards_left{0};  // Tables not yet merged into.

    void Split() {
        for (auto& words : by_shard) words.clear();
        for (const VocabWordTable::Entry& entry : counts.table.Entries()) {
            by_shard[ShardOf(entry.hash)].push_back(
                {counts.table.Word(entry), entry.hash, counts.table.Count(entry), entry.first});
        }
        shards_left = kShards;
    }
};

// A word of the text with its count and the ordinal of its first occurrence among the
// words counted, and what spells it (an entry of a table, or a merged n-gram).
using RankedWord = MergedNgrams::Gram;

// The words of `table` to rank, each by the index of its entry.
std::vector<RankedWord> RankedEntries(const VocabWordTable& table) {
    std::vector<RankedWord> ranked;
    const auto& entries = table.Entries();
    ranked.reserve(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        ranked.push_back({table.Count(entries[i]), entries[i].first, i});
    return ranked;
}

std::string EntryWord(const VocabWordTable& table, std::uint64_t entry) {
    return std::string(table.Word(table.Entries()[entry]));
}

// Adds every word of `from` with its count to `to`.
void AddTogether(const VocabWordTable& from, VocabWordTable& to) {
    for (const VocabWordTable::Entry& entry : from.Entries())
        to.Add(from.Word(entry), entry.hash, from.Count(entry), 0);
}

// The words of `table` with their counts, most first, equal counts in byte order.
std::vector<VocabRow> TogetherRows(const VocabWordTable& table) {
    std::vector<VocabRow> rows;
    for (const VocabWordTable::Entry& entry : table.Entries())
        rows.push_back({std::string(table.Word(entry)), table.Count(entry)});
    std::sort(rows.begin(), rows.end(), [](const VocabRow& a, const VocabRow& b) {
        return a.count != b.count ? a.count > b.count : a.word < b.word;
    });
    return rows;
}

// The result for every word of the text: rows, totals and fits.
// Runs job(0), ..., job(n - 1) on up to n threads (the calling one among them).
template <typename Job>
void OnThreads(unsigned n, Job job) {
    struct NoScratch {};
    records::ForEachChunkOnThreads<NoScratch>(n, static_cast<int>(n),
                                              [&](std::size_t i, NoScratch&) {
                                                  job(static_cast<unsigned>(i));
                                                  return true;
                                              });
}

// Sorts `items` by `less`, a strict total order, on up to `threads` threads: parts sorted
// apart, then merged pairwise. The order is the one std::sort gives, as no two items tie.
template <typename T, typename Less>
void SortOnThreads(std::vector<T>& items, Less less, unsigned threads) {
    constexpr std::size_t kSmall = std::size_t{1} << 16;  // Not worth a thread below.
    unsigned parts = 1;
    while (parts * 2 <= threads && items.size() / (parts * 2) >= kSmall) parts *= 2;
    if (parts == 1) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    const auto bound = [&](unsigned i) {
        return items.begin() + static_cast<std::ptrdiff_t>(items.size() * i / parts);
    };
    OnThreads(parts, [&](unsigned i) { std::sort(bound(i), bound(i + 1), less); });
    for (unsigned width = 1; width < parts; width *= 2) {
        OnThreads(parts / (2 * width), [&](unsigned i) {
            const unsigned first = 2 * width * i;
            std::inplace_merge(bound(first), bound(first + width), bound(first + 2 * width), less);
        });
    }
}

// `spell(ref)` gives the word of a RankedWord's ref.
template <typename Spell>
VocabResult Rank(std::vector<RankedWord> ranked, std::uint64_t tokens, std::uint64_t stopped,
                 std::size_t zipf_ranks, unsigned threads, Spell spell) {
    VocabResult result;
    result.tokens = tokens;
    result.stopped = stopped;
    // A word's first occurrence is its own, so no two words tie.
    SortOnThreads(
        ranked,
        [](const RankedWord& a, const RankedWord& b) {
            return a.count != b.count ? a.count > b.count : a.first < b.first;
        },
        threads);

    // The Zipf fit needs only the counts: it runs beside the making of the rows.
    std::vector<std::uint64_t> counts(ranked.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) counts[i] = ranked[i].count;
    std::future<ZipfFit> zipf =
        std::async(std::launch::async, [&] { return FitZipf(counts, zipf_ranks); });
    std::vector<std::uint64_t> firsts(ranked.size());
    result.rows.resize(ranked.size());
    // Each thread writes the rows of its own range.
    const unsigned parts = ranked.size() >= (std::size_t{1} << 16) ? std::max(1u, threads) : 1u;
    OnThreads(parts, [&](unsigned part) {
        const std::size_t end = ranked.size() * (part + 1) / parts;
        for (std::size_t i = ranked.size() * part / parts; i < end; ++i) {
            const RankedWord& word = ranked[i];
            result.rows[i] = {spell(word.ref), word.count, word.first};
            firsts[i] = word.first;
        }
    });
    for (const RankedWord& word : ranked) result.hapax += word.count == 1;
    SortOnThreads(firsts, std::less<>(), threads);
    result.heaps = FitHeaps(firsts, result.tokens);
    result.zipf = zipf.get();
    return result;
}

// The words of every piece counted so far. Each table takes the pieces in the order of the
// text; a piece that arrives before the one it follows waits, parked, for whichever thread
// merges that one, so no thread ever waits for another to merge.
class MergedWords {
  public:
    // Records the totals of `piece` and merges its words (now or later, by another thread);
    // `done` is called with the piece once every table has taken it.
    template <typename Done>
    void Merge(CountedPiece& piece, Done done) {
        {
            std::lock_guard lock(totals_mutex_);
            if (piece_tokens_.size() <= piece.index) piece_tokens_.resize(piece.index + 1);
            piece_tokens_[piece.index] = piece.counts.kept;
            stopped_ += piece.counts.stopped;
            // Few words, and sums are the same in any order.
            AddTogether(piece.together, together_);
        }
        // Parked in every table first, so that a thread merging a later piece may take this
        // one into any table that is free, rather than wait for this thread to reach it.
        for (Shard& shard : shards_) {
            std::lock_guard lock(shard.mutex);
            shard.parked.emplace(piece.index, &piece);
        }
        for (std::size_t s = 0; s < kShards; ++s) {
            Shard& shard = shards_[s];
            std::unique_lock lock(shard.mutex);
            if (shard.merging) continue;  // The thread merging there will take it.
            shard.merging = true;
            while (!shard.parked.empty() && shard.parked.begin()->first == shard.next_piece) {
                CountedPiece& next = *shard.parked.begin()->second;
                shard.parked.erase(shard.parked.begin());
                lock.unlock();
                const std::uint64_t next_base = static_cast<std::uint64_t>(next.index)
                                                << kPieceShift;
                for (const PieceWord& word : next.by_shard[s])
                    shard.table.Add(word.word, word.hash, word.count, next_base | word.first);
                if (--next.shards_left == 0) done(next);
                lock.lock();
                ++shard.next_piece;
            }
            shard.merging = false;
        }
    }

    // The result of every piece merged: rows, totals and fits.
    VocabResult Finish(std::size_t zipf_ranks, unsigned threads) {
        std::vector<std::uint64_t> piece_start(piece_tokens_.size() + 1, 0);
        for (std::size_t i = 0; i < piece_tokens_.size(); ++i)
            piece_start[i + 1] = piece_start[i] + piece_tokens_[i];
        std::vector<RankedWord> ranked;
        for (const Shard& shard : shards_) {
            const auto& entries = shard.table.Entries();
            for (std::uint32_t i = 0; i < entries.size(); ++i) {
                const std::uint64_t first = piece_start[entries[i].first >> kPieceShift] +
                                            (entries[i].first & kOrdinalMask);
                ranked.push_back({shard.table.Count(entries[i]), first,
                                  (std::uint64_t{&shard - shards_.data()} << 32) | i});
            }
        }
        VocabResult result = Rank(std::move(ranked), piece_start.back(), stopped_, zipf_ranks,
                                  threads, [&](std::uint64_t ref) {
                                      return EntryWord(shards_[ref >> 32].table, ref & 0xffffffffU);
                                  });
        result.together = TogetherRows(together_);
        return result;
    }

  private:
    struct Shard {
        std::mutex mutex;            // Guards next_piece, parked and merging; the table is only
                                     // touched by the one thread merging.
        VocabWordTable table{64};    // Grows with the words of the text.
        std::size_t next_piece = 0;  // The piece this table takes next.
        std::map<std::size_t, CountedPiece*> parked;
        bool merging = false;
    };

    std::array<Shard, kShards> shards_;
    std::mutex totals_mutex_;                  // Guards the members below.
    VocabWordTable together_{64};              // The words in the node's spans.
    std::vector<std::uint64_t> piece_tokens_;  // Words counted in each piece.
    std::uint64_t stopped_ = 0;
};

// One counting thread's own ICU objects (they are not shared) and working buffers.
class PieceCounter {
  public:
    PieceCounter(const VocabOptions& options, const std::string& encoding, bool decodes)
        : options_(options), segmenter_(options.rules) {
        if (decodes) decoder_ = std::make_unique<VocabDecoder>(encoding);
        if (CountsGrams(options)) tally_ = std::make_unique<NgramTally>(options.ngram);
    }

    // Whether n-grams are counted into the thread's tally rather than piece by piece.
    static bool CountsGrams(const VocabOptions& options) {
        return options.ngram > 1 && !options.span && options.part_ends.empty();
    }
    NgramTally* Tallies() { return tally_.get(); }

    // Adds the n-grams of `piece` to the tally; returns how many, adding the stop words to
    // `stopped`.
    std::uint64_t CountGrams(Piece& piece, std::uint64_t& stopped) {
        ids_.Clear();
        const std::u16string* text = Decoded(piece);
        if (text) {
            segmenter_.WordIds(text->data(), text->size(), options_.stop_words,
                               tally_->Dictionary(), ids_);
        } else {
            segmenter_.WordIdsUtf8(piece.bytes.data(), piece.bytes.size(), *decoder_,
                                   options_.stop_words, tally_->Dictionary(), ids_);
        }
        FindSentences(piece, text);
        return tally_->AddPiece(piece.index, ids_, starts_, stopped);
    }

    // Counts the words of `piece` into `counted`.
    void Count(Piece& piece, CountedPiece& counted) {
        counted.index = piece.index;
        counted.counts.table.Clear();
        counted.counts.kept = 0;
        counted.counts.stopped = 0;
        counted.together.Clear();
        Count(piece, counted.counts, counted.together);
        counted.Split();
    }

    // Adds the words of `piece` (or its n-grams) to `counts`, numbering them on from those
    // already there, and with a node the words in its spans to `together`.
    void Count(Piece& piece, PieceCounts& counts, VocabWordTable& together) {
        if (options_.ngram > 1 || options_.span) {
            CountPhrases(piece, counts, together);
            return;
        }
        if (!options_.part_ends.empty()) {
            CountInParts(piece, counts);
            return;
        }
        if (decoder_ && decoder_->IsUtf8()) {
            segmenter_.CountUtf8(piece.bytes.data(), piece.bytes.size(), *decoder_,
                                 options_.stop_words, counts);
        } else {
            const std::u16string* text = &piece.text;
            if (decoder_) {
                text_.clear();
                decoder_->Decode(piece.bytes.data(), piece.bytes.size(), true, text_);
                text = &text_;
            }
            segmenter_.Count(text->data(), text->size(), options_.stop_words, counts);
        }
    }

    std::uint64_t Replacements() const { return decoder_ ? decoder_->Replacements() : 0; }

    // The words of each part counted so far, with VocabOptions::part_ends.
    std::vector<PieceCounts>& Parts() { return parts_; }

  private:
    // The text of `piece` as UTF-16, decoded here when it came as bytes; null when it is
    // read straight from its UTF-8 bytes.
    const std::u16string* Decoded(Piece& piece) {
        if (decoder_ && decoder_->IsUtf8()) return nullptr;
        if (!decoder_) return &piece.text;
        text_.clear();
        decoder_->Decode(piece.bytes.data(), piece.bytes.size(), true, text_);
        return &text_;
    }

    // Sets starts_ to where the sentences of `piece` start; `text` is Decoded(piece).
    void FindSentences(Piece& piece, const std::u16string* text) {
        if (text) {
            sentences_.Text(text->data(), text->size(), starts_);
        } else {
            sentences_.Utf8(piece.bytes.data(), piece.bytes.size(), starts_);
        }
    }

    // Reads the tokens of `piece` into tokens_; returns Decoded(piece).
    const std::u16string* ReadTokens(Piece& piece) {
        tokens_.Clear();
        const std::u16string* text = Decoded(piece);
        if (text) {
            segmenter_.Tokens(text->data(), text->size(), options_.stop_words, tokens_);
        } else {
            segmenter_.TokensUtf8(piece.bytes.data(), piece.bytes.size(), *decoder_,
                                  options_.stop_words, tokens_);
        }
        return text;
    }

    // The words of `piece` into `counts` and into the part each falls in: as the pieces come
    // in the order of the text to one counter, a word's ordinal in `counts` is its ordinal in
    // the text.
    void CountInParts(Piece& piece, PieceCounts& counts) {
        const std::vector<std::uint64_t>& ends = options_.part_ends;
        if (parts_.empty()) parts_.resize(ends.size() + 1);
        ReadTokens(piece);
        for (const VocabToken& token : tokens_.tokens) {
            if (token.stopped) {
                ++counts.stopped;
                continue;
            }
            while (part_ < ends.size() && counts.kept >= ends[part_]) ++part_;
            const std::string_view word = tokens_.Spelling(token);
            PieceCounts& part = parts_[part_];
            part.table.Add(word, 1, part.kept++);
            counts.table.Add(word, 1, counts.kept++);
        }
    }

    // The n-grams of `piece`, and the words in the node's spans, from the words in their
    // order; the piece holds whole sentences.
    void CountPhrases(Piece& piece, PieceCounts& counts, VocabWordTable& together) {
        const std::u16string* text = ReadTokens(piece);
        starts_.clear();
        if (options_.ngram > 1) FindSentences(piece, text);
        CountNgrams(tokens_, starts_, options_.ngram, counts);
        if (!options_.span) return;
        // The sentences are looked for once the piece is seen to hold the node.
        bool found = options_.ngram > 1;
        CountSpans(
            tokens_,
            [&](std::uint64_t at) {
                if (!found) {
                    FindSentences(piece, text);
                    found = true;
                }
                const auto next = std::upper_bound(starts_.begin(), starts_.end(), at);
                const std::uint64_t first = next == starts_.begin() ? 0 : *(next - 1);
                return std::pair{first, next == starts_.end() ? UINT64_MAX : *next};
            },
            *options_.span, together);
    }

    const VocabOptions& options_;
    std::vector<PieceCounts> parts_;  // With part_ends: the words of each part.
    std::size_t part_ = 0;            // The part the next word falls in.
    VocabSegmenter segmenter_;
    SentenceBreaks sentences_{!options_.across_sentences};
    VocabTokens tokens_;
    std::vector<std::uint64_t> starts_;
    std::unique_ptr<VocabDecoder> decoder_;  // When pieces come as bytes.
    std::u16string text_;
    std::unique_ptr<NgramTally> tally_;  // With CountsGrams: the n-grams of every piece counted.
    VocabWordIds ids_;
};

// Counts pieces on `threads` threads, taking them in the order they are given, or on the
// calling thread when there is one, straight into one table of the whole text. At most a few
// pieces a thread are held at once, counted or not, so the text held in memory stays bounded
// however long it is.
class CountingPool {
  public:
    CountingPool(unsigned threads, const VocabOptions& options, const std::string& encoding,
                 bool decodes)
        : capacity_(2 * std::size_t{threads}) {
        for (unsigned i = 0; i < threads; ++i)
            counters_.push_back(std::make_unique<PieceCounter>(options, encoding, decodes));
        if (threads > 1) {
            if (!counters_.front()->Tallies()) words_ = std::make_unique<MergedWords>();
            try {
                for (unsigned i = 0; i < threads; ++i)
                    threads_.emplace_back([this, i] { Work(*counters_[i]); });
            } catch (const std::system_error&) {
                // The system refused a thread: count on those that started.
            }
            if (threads_.empty()) {  // Not one: count on the calling thread.
                counters_.resize(1);
                words_.reset();
            }
        }
    }

    ~CountingPool() {
        try {
            Close();
        } catch (...) {
            // Only reached while another exception leaves the count.
        }
    }

    // Hands over a piece; waits while too many are held. False once a thread has failed.
    bool Give(Piece piece) {
        if (threads_.empty() && counters_.front()->Tallies()) {
            std::uint64_t stopped = 0;
            const std::uint64_t grams = counters_.front()->CountGrams(piece, stopped);
            Reuse(std::move(piece.bytes));
            std::lock_guard lock(mutex_);
            Counted(piece.index, grams, stopped);
            return true;
        }
        if (threads_.empty()) {
            counters_.front()->Count(piece, whole_, whole_together_);
            Reuse(std::move(piece.bytes));
            return true;
        }
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return held_ < capacity_ || failure_; });
        if (failure_) return false;
        ++held_;
        queue_.push_back(std::move(piece));
        work_.notify_one();
        return true;
    }

    // Waits for every piece to be counted and merged; rethrows the first failure of a thread.
    void Close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            work_.notify_all();
        }
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
        if (failure_) std::rethrow_exception(failure_);
    }

    std::uint64_t Replacements() const {
        std::uint64_t total = 0;
        for (const auto& counter : counters_) total += counter->Replacements();
        return total;
    }

    // The result of every piece counted, once closed.
    VocabResult Finish(std::size_t zipf_ranks) {
        if (words_) return words_->Finish(zipf_ranks, static_cast<unsigned>(counters_.size()));
        if (counters_.front()->Tallies()) return FinishGrams(zipf_ranks);
        VocabResult result =
            Rank(RankedEntries(whole_.table), whole_.kept, whole_.stopped, zipf_ranks, 1,
                 [&](std::uint64_t entry) { return EntryWord(whole_.table, entry); });
        for (const PieceCounts& part : counters_.front()->Parts()) {
            result.parts.push_back(
                Rank(RankedEntries(part.table), part.kept, 0, zipf_ranks, 1,
                     [&](std::uint64_t entry) { return EntryWord(part.table, entry); }));
        }
        result.together = TogetherRows(whole_together_);
        return result;
    }

    // An empty buffer for the bytes of a piece, from a piece counted already when there is
    // one, so that its memory is reused.
    std::string SpareBytes() {
        std::lock_guard lock(mutex_);
        if (spare_bytes_.empty()) return {};
        std::string bytes = std::move(spare_bytes_.back());
        spare_bytes_.pop_back();
        bytes.clear();
        return bytes;
    }

  private:
    // Records the totals of piece `index`, whose n-grams went to a tally; mutex_ is held.
    void Counted(std::size_t index, std::uint64_t grams, std::uint64_t stopped) {
        if (piece_grams_.size() <= index) piece_grams_.resize(index + 1);
        piece_grams_[index] = grams;
        grams_stopped_ += stopped;
    }

    // The result of the n-grams of every tally, merged.
    VocabResult FinishGrams(std::size_t zipf_ranks) {
        std::vector<std::uint64_t> piece_start(piece_grams_.size() + 1, 0);
        for (std::size_t i = 0; i < piece_grams_.size(); ++i)
            piece_start[i + 1] = piece_start[i] + piece_grams_[i];
        std::vector<NgramTally*> tallies;
        for (const auto& counter : counters_) tallies.push_back(counter->Tallies());
        const auto threads = static_cast<unsigned>(counters_.size());
        const MergedNgrams merged(tallies, piece_start, threads);
        std::vector<RankedWord> ranked = merged.Grams(threads);
        return Rank(std::move(ranked), piece_start.back(), grams_stopped_, zipf_ranks, threads,
                    [&](std::uint64_t ref) { return merged.Spell(ref); });
    }

    // Keeps the buffer of a piece counted for SpareBytes, a few at most: the reader takes
    // one a piece.
    void Reuse(std::string bytes) {
        std::lock_guard lock(mutex_);
        if (spare_bytes_.size() < kSpareBuffers) spare_bytes_.push_back(std::move(bytes));
    }

    // A counted piece to fill, from those merged already when there is one.
    CountedPiece& TakeCounted() {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) {
            all_.push_back(std::make_unique<CountedPiece>());
            return *all_.back();
        }
        CountedPiece& counted = *spare_.back();
        spare_.pop_back();
        return counted;
    }

    // Called once every table has taken `counted`: its memory serves the next piece.
    void Release(CountedPiece& counted) {
        std::lock_guard lock(mutex_);
        spare_.push_back(&counted);
        if (held_ > 0) --held_;
        room_.notify_one();
    }

    void Work(PieceCounter& counter) {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return !queue_.empty() || closed_ || failure_; });
                if (failure_ || queue_.empty()) return;
                piece = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                if (counter.Tallies()) {
                    std::uint64_t stopped = 0;
                    const std::uint64_t grams = counter.CountGrams(piece, stopped);
                    Reuse(std::move(piece.bytes));
                    std::lock_guard lock(mutex_);
                    Counted(piece.index, grams, stopped);
                    if (held_ > 0) --held_;
                    room_.notify_one();
                    continue;
                }
                CountedPiece& counted = TakeCounted();
                counter.Count(piece, counted);
                Reuse(std::move(piece.bytes));
                words_->Merge(counted, [&](CountedPiece& done) { Release(done); });
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
                room_.notify_all();
                work_.notify_all();
                return;
            }
        }
    }

    std::unique_ptr<MergedWords> words_;  // The words of the pieces counted on several threads.
    PieceCounts whole_;                   // The words of the text counted on the calling thread.
    VocabWordTable whole_together_{64};   // The words in the node's spans there.
    const std::size_t capacity_;          // Pieces held at most: queued, counting or being merged.
    std::vector<std::unique_ptr<PieceCounter>> counters_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<Piece> queue_;
    std::size_t held_ = 0;
    std::vector<std::unique_ptr<CountedPiece>> all_;  // Every counted piece ever made.
    std::vector<CountedPiece*> spare_;                // Those free for the next piece.
    std::vector<std::string> spare_bytes_;            // Buffers of pieces counted.
    std::vector<std::uint64_t> piece_grams_;  // With tallies: the n-grams of each piece,
    std::uint64_t grams_stopped_ = 0;         // and the stop words.
    bool closed_ = false;
    std::exception_ptr failure_;
};

// The first read of a text. Each read that fills its block doubles the next one, up to
// kReadBytes: the room a read may fill is cleared first, and a text of a few bytes should
// not pay for a mebibyte of it.
constexpr std::size_t kFirstReadBytes = std::size_t{4} << 10;

// Reads `source` block by block into `buffer` (appending); false at the end of the text.
// `block` is the size of the next read, grown as above.
bool ReadBlock(input::Source& source, std::string& buffer, std::size_t& block) {
    const std::size_t start = buffer.size();
    buffer.resize(start + block);
    const std::ptrdiff_t got = source.Read(buffer.data() + start, block);
    if (got < 0) throw VocabReadError(source.Error().empty() ? "read error" : source.Error());
    buffer.resize(start + static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) == block) block = std::min(2 * block, kReadBytes);
    return got > 0;
}

// A paragraph of more than this many units is cut at a line feed all the same, so that the
// text held stays bounded.
constexpr std::size_t kLongestParagraph = std::size_t{64} << 20;

// Where the text may be cut into pieces: after any line feed; only where a sentence surely
// starts (between paragraphs, or at a line that begins with a capital after a line that ends
// a sentence: ICU puts a boundary there whatever comes before); or between paragraphs only.
enum class CutAt { kLine, kSentence, kParagraph };

CutAt CutsFor(const VocabOptions& options) {
    if (options.ngram <= 1 && !options.span) return CutAt::kLine;
    return options.across_sentences ? CutAt::kParagraph : CutAt::kSentence;
}

// Text read but not yet in a piece. It is cut just after its last line feed where it may be
// cut once it holds a piece's worth; a text without one waits for one, and each unit is
// looked at once in that wait. A line too long to wait for is cut inside (LongLineBreak),
// so the text held stays bounded however long the line.
template <typename Text>
class Pending {
  public:
    explicit Pending(CutAt cuts) : cuts_(cuts) {}
    Text& text() { return text_; }

    // Moves the text up to and including its last line feed into `piece` once at least
    // `size` units are held, keeping what follows in `rest` (an empty buffer, perhaps one
    // to reuse), which is held from then on; false while fewer are held, or none of them is
    // a line feed. The text itself becomes the piece: only what follows the cut is copied.
    bool Cut(std::size_t size, Text& piece, Text rest) {
        if (text_.size() < size) return false;
        std::size_t end =
            cuts_ != CutAt::kLine ? SentenceStart() : LineEnd(text_.size(), searched_);
        if (end == 0 && cuts_ != CutAt::kLine && text_.size() >= kLongestParagraph) {
            end = LineEnd(text_.size(), lines_searched_);
            lines_searched_ = text_.size();
        }
        if (end == 0) end = LongLineCut();
        if (end == 0) {
            searched_ = text_.size();
            return false;
        }
        rest.assign(text_, end);
        text_.resize(end);
        piece = std::move(text_);
        text_ = std::move(rest);
        searched_ = lines_searched_ = 0;
        // What is left goes on the last line, which now starts at the front.
        line_start_ = 0;
        line_scanned_ = line_scanned_ > end ? line_scanned_ - end : 0;
        return true;
    }

  private:
    // Where the last line may be cut when it is too long to wait for its end; 0 while it is
    // not. Each unit is looked at once for line feeds.
    std::size_t LongLineCut() {
        for (; line_scanned_ < text_.size(); ++line_scanned_)
            if (text_[line_scanned_] == '\n') line_start_ = line_scanned_ + 1;
        if (text_.size() - line_start_ < LongLineBreak::kLongestLine) return 0;
        if (!long_lines_) long_lines_ = std::make_unique<LongLineBreak>(cuts_ == CutAt::kSentence);
        return line_start_ +
               long_lines_->Find(text_.data() + line_start_, text_.size() - line_start_);
    }

    // Just after the last line feed of text_[from, limit); 0 when there is none.
    std::size_t LineEnd(std::size_t limit, std::size_t from) const {
        std::size_t end = limit;
        while (end > from && text_[end - 1] != '\n') --end;
        return end == from ? 0 : end;
    }

    // Just after the last line feed past searched_ where a sentence surely starts (cuts_);
    // 0 when there is none. The text held starts a line.
    std::size_t SentenceStart() const {
        for (std::size_t end = LineEnd(text_.size(), searched_); end != 0;
             end = LineEnd(end - 1, searched_)) {
            std::size_t start = end - 1;  // The line feed.
            while (start > 0 && IsBlank(text_[start - 1])) --start;
            if (start == 0 || text_[start - 1] == '\n') return end;  // After a blank line.
            if (cuts_ == CutAt::kSentence && end < text_.size() && text_[end] >= 'A' &&
                text_[end] <= 'Z') {
                const auto c = text_[start - 1];
                if (c == '.' || c == '?' || c == '!') return end;
            }
        }
        return 0;
    }
    static bool IsBlank(typename Text::value_type c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    }

    const CutAt cuts_;
    Text text_;
    std::size_t searched_ = 0;        // Units at the front where no cut was found.
    std::size_t lines_searched_ = 0;  // Those where no line feed was found.
    std::size_t line_start_ = 0;      // Where the last line starts,
    std::size_t line_scanned_ = 0;    // as far as the units looked at tell.
    std::unique_ptr<LongLineBreak> long_lines_;  // Made at the first long line.
};

}  // namespace

VocabResult CountVocabulary(input::Source& source, const VocabOptions& options) {
    Pending<std::string> pending_bytes(CutsFor(options));
    std::string& bytes = pending_bytes.text();
    bool more = true;
    std::size_t block = kFirstReadBytes;
    while (more && bytes.size() < 4) more = ReadBlock(source, bytes, block);
    std::string encoding = options.encoding;
    if (encoding.empty()) {
        const DetectedEncoding detected = DetectEncoding(bytes.data(), bytes.size());
        encoding = detected.name;
        bytes.erase(0, detected.mark_bytes);
    }
    // The reader decodes only when the pieces cannot be cut as bytes.
    VocabDecoder reader_decoder(encoding);
    const bool pieces_as_bytes = reader_decoder.CutsAfterLineFeedByte();

    CountingPool pool(options.part_ends.empty() ? std::max(1u, options.threads) : 1u, options,
                      encoding, pieces_as_bytes);
    std::size_t next_index = 0;
    const auto give = [&](Piece piece) {
        piece.index = next_index++;
        return pool.Give(std::move(piece));
    };

    const std::size_t piece_size = std::max<std::size_t>(1, options.piece_bytes);
    Pending<std::u16string> pending_text(CutsFor(options));  // When the reader decodes.
    std::u16string& text = pending_text.text();
    bool going = true;  // False once a counting thread has failed.
    for (;;) {
        if (!pieces_as_bytes) {
            reader_decoder.Decode(bytes.data(), bytes.size(), !more, text);
            bytes.clear();
        }
        Piece piece;
        while (going &&
               (pieces_as_bytes ? pending_bytes.Cut(piece_size, piece.bytes, pool.SpareBytes())
                                : pending_text.Cut(piece_size, piece.text, {}))) {
            going = give(std::move(piece));
            piece = Piece{};
        }
        if (!going || !more) break;
        more = ReadBlock(source, bytes, block);
    }
    if (going) {
        Piece rest;
        rest.bytes = std::move(bytes);
        rest.text = std::move(text);
        give(std::move(rest));
    }
    pool.Close();
    const std::uint64_t replacements = reader_decoder.Replacements() + pool.Replacements();
    VocabResult result = pool.Finish(options.zipf_ranks);
    result.encoding = encoding;
    result.replacements = replacements;
    return result;
}

StopWordSet ReadStopWords(input::Source& source, WordRules rules) {
    std::string bytes;
    std::size_t block = kFirstReadBytes;
    while (ReadBlock(source, bytes, block)) {
    }
    return ParseStopWords(bytes, rules);
}

}  // namespace analysis
