#include "analysis/vocab.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "analysis/vocab_decoder.h"
#include "analysis/vocab_stop_words.h"
#include "analysis/vocab_word_table.h"

namespace analysis {

namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;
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

// The words of every piece counted so far, merged piece by piece in the order of the text.
class MergedWords {
  public:
    // Merges the words of piece `index`; waits, table by table, until the pieces before it
    // are merged there. Returns false when the count was abandoned meanwhile.
    bool Merge(std::size_t index, const PieceCounts& counts) {
        std::array<std::vector<std::uint32_t>, kShards> by_shard;
        const auto& entries = counts.table.Entries();
        for (std::uint32_t i = 0; i < entries.size(); ++i)
            by_shard[ShardOf(entries[i].hash)].push_back(i);
        const std::uint64_t base = static_cast<std::uint64_t>(index) << kPieceShift;

        std::array<bool, kShards> merged{};
        std::size_t left = kShards;
        while (left > 0) {
            bool progressed = false;
            for (std::size_t s = 0; s < kShards; ++s) {
                if (merged[s]) continue;
                Shard& shard = shards_[s];
                std::unique_lock lock(shard.mutex);
                if (shard.next_piece != index) continue;
                for (const std::uint32_t i : by_shard[s]) {
                    const auto& entry = entries[i];
                    shard.table.Add(counts.table.Word(entry), entry.hash, entry.count,
                                    base | entry.first);
                }
                ++shard.next_piece;
                merged[s] = true;
                --left;
                progressed = true;
            }
            if (left > 0 && !progressed) {
                std::unique_lock lock(wait_mutex_);
                wait_.wait(lock, [&] { return abandoned_ || Ready(index, merged); });
                if (abandoned_) return false;
            }
            if (progressed) {
                std::lock_guard lock(wait_mutex_);
                wait_.notify_all();
            }
        }
        std::lock_guard lock(totals_mutex_);
        if (piece_tokens_.size() <= index) piece_tokens_.resize(index + 1);
        piece_tokens_[index] = counts.kept;
        stopped_ += counts.stopped;
        return true;
    }

    void Abandon() {
        std::lock_guard lock(wait_mutex_);
        abandoned_ = true;
        wait_.notify_all();
    }

    // The result of every piece merged: rows, totals and fits.
    VocabResult Finish(std::size_t zipf_ranks) {
        VocabResult result;
        std::vector<std::uint64_t> piece_start(piece_tokens_.size() + 1, 0);
        for (std::size_t i = 0; i < piece_tokens_.size(); ++i)
            piece_start[i + 1] = piece_start[i] + piece_tokens_[i];
        result.tokens = piece_start.back();
        result.stopped = stopped_;

        struct Ranked {
            std::uint64_t count;
            std::uint64_t first;  // Ordinal of the first occurrence in the text.
            const VocabWordTable* table;
            std::uint32_t entry;
        };
        std::vector<Ranked> ranked;
        for (const Shard& shard : shards_) {
            const auto& entries = shard.table.Entries();
            for (std::uint32_t i = 0; i < entries.size(); ++i) {
                const std::uint64_t first = piece_start[entries[i].first >> kPieceShift] +
                                            (entries[i].first & kOrdinalMask);
                ranked.push_back({entries[i].count, first, &shard.table, i});
            }
        }
        std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            return a.count != b.count ? a.count > b.count : a.first < b.first;
        });

        std::vector<std::uint64_t> counts, firsts;
        counts.reserve(ranked.size());
        firsts.reserve(ranked.size());
        result.rows.reserve(ranked.size());
        for (const Ranked& word : ranked) {
            result.rows.push_back(
                {std::string(word.table->Word(word.table->Entries()[word.entry])), word.count});
            counts.push_back(word.count);
            firsts.push_back(word.first);
            if (word.count == 1) ++result.hapax;
        }
        std::sort(firsts.begin(), firsts.end());
        result.zipf = FitZipf(counts, zipf_ranks);
        result.heaps = FitHeaps(firsts, result.tokens);
        return result;
    }

  private:
    struct Shard {
        std::mutex mutex;
        VocabWordTable table;
        std::size_t next_piece = 0;  // The piece whose words this table takes next.
    };

    // True when some table not yet merged into waits for piece `index`.
    bool Ready(std::size_t index, const std::array<bool, kShards>& merged) {
        for (std::size_t s = 0; s < kShards; ++s) {
            if (merged[s]) continue;
            std::lock_guard lock(shards_[s].mutex);
            if (shards_[s].next_piece == index) return true;
        }
        return false;
    }

    std::array<Shard, kShards> shards_;
    std::mutex wait_mutex_;
    std::condition_variable wait_;
    bool abandoned_ = false;
    std::mutex totals_mutex_;
    std::vector<std::uint64_t> piece_tokens_;  // Words counted in each piece.
    std::uint64_t stopped_ = 0;
};

// One counting thread's own ICU objects (they are not shared) and working buffers.
class PieceCounter {
  public:
    PieceCounter(const VocabOptions& options, const std::string& encoding, bool decodes)
        : options_(options), segmenter_(options.rules) {
        if (decodes) decoder_ = std::make_unique<VocabDecoder>(encoding);
    }

    // Counts `piece` and merges it into `words`; false when the count was abandoned.
    bool Count(Piece& piece, MergedWords& words) {
        const std::u16string* text = &piece.text;
        if (decoder_) {
            text_.clear();
            decoder_->Decode(piece.bytes.data(), piece.bytes.size(), true, text_);
            text = &text_;
        }
        counts_.table.Clear();
        counts_.kept = 0;
        counts_.stopped = 0;
        segmenter_.Count(text->data(), text->size(), options_.stop_words, counts_);
        return words.Merge(piece.index, counts_);
    }

    std::uint64_t Replacements() const { return decoder_ ? decoder_->Replacements() : 0; }

  private:
    const VocabOptions& options_;
    VocabSegmenter segmenter_;
    std::unique_ptr<VocabDecoder> decoder_;  // When pieces come as bytes.
    std::u16string text_;
    PieceCounts counts_;
};

// Counts pieces on `threads` threads, taking them in the order they are given; a bounded
// queue keeps the text held in memory to a few pieces a thread.
class CountingPool {
  public:
    CountingPool(unsigned threads, const VocabOptions& options, const std::string& encoding,
                 bool decodes, MergedWords& words)
        : words_(words), capacity_(2 * std::size_t{threads}) {
        for (unsigned i = 0; i < threads; ++i)
            counters_.push_back(std::make_unique<PieceCounter>(options, encoding, decodes));
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this, i] { Work(*counters_[i]); });
    }

    ~CountingPool() {
        try {
            if (!threads_.empty()) Close();
        } catch (...) {
            // Only reached while another exception leaves the count.
        }
    }

    // Hands over a piece; waits while the queue is full. False once a thread has failed.
    bool Give(Piece piece) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return queue_.size() < capacity_ || failure_; });
        if (failure_) return false;
        queue_.push_back(std::move(piece));
        work_.notify_one();
        return true;
    }

    // Waits for every piece to be counted; rethrows the first failure of a thread.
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

  private:
    void Work(PieceCounter& counter) {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return !queue_.empty() || closed_ || failure_; });
                if (failure_ || queue_.empty()) return;
                piece = std::move(queue_.front());
                queue_.pop_front();
                room_.notify_one();
            }
            try {
                if (!counter.Count(piece, words_)) return;
            } catch (...) {
                {
                    std::lock_guard lock(mutex_);
                    if (!failure_) failure_ = std::current_exception();
                    room_.notify_all();
                    work_.notify_all();
                }
                words_.Abandon();
                return;
            }
        }
    }

    MergedWords& words_;
    const std::size_t capacity_;
    std::vector<std::unique_ptr<PieceCounter>> counters_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<Piece> queue_;
    bool closed_ = false;
    std::exception_ptr failure_;
};

// Reads `source` block by block into `buffer` (appending); false at the end of the text.
bool ReadBlock(input::Source& source, std::string& buffer) {
    const std::size_t start = buffer.size();
    buffer.resize(start + kReadBytes);
    const std::ptrdiff_t got = source.Read(buffer.data() + start, kReadBytes);
    if (got < 0) throw VocabReadError(source.Error().empty() ? "read error" : source.Error());
    buffer.resize(start + static_cast<std::size_t>(got));
    return got > 0;
}

// Cuts the text of `pending` up to and including its last line feed into `piece` once
// `pending` holds at least `size` units; false while it does not, or holds no line feed.
template <typename Text>
bool CutPiece(Text& pending, std::size_t size, Text& piece) {
    if (pending.size() < size) return false;
    const std::size_t line_feed = pending.rfind(typename Text::value_type{'\n'});
    if (line_feed == Text::npos) return false;
    piece.assign(pending, 0, line_feed + 1);
    pending.erase(0, line_feed + 1);
    return true;
}

}  // namespace

VocabResult CountVocabulary(input::Source& source, const VocabOptions& options) {
    std::string bytes;
    bool more = true;
    while (more && bytes.size() < 4) more = ReadBlock(source, bytes);
    std::string encoding = options.encoding;
    if (encoding.empty()) {
        const DetectedEncoding detected = DetectEncoding(bytes.data(), bytes.size());
        encoding = detected.name;
        bytes.erase(0, detected.mark_bytes);
    }
    // The reader decodes only when the pieces cannot be cut as bytes.
    VocabDecoder reader_decoder(encoding);
    const bool pieces_as_bytes = reader_decoder.CutsAfterLineFeedByte();

    MergedWords words;
    const unsigned threads = std::max(1u, options.threads);
    std::unique_ptr<CountingPool> pool;
    std::unique_ptr<PieceCounter> inline_counter;
    if (threads > 1) {
        pool = std::make_unique<CountingPool>(threads, options, encoding, pieces_as_bytes, words);
    } else {
        inline_counter = std::make_unique<PieceCounter>(options, encoding, pieces_as_bytes);
    }
    std::size_t next_index = 0;
    const auto give = [&](Piece piece) {
        piece.index = next_index++;
        if (pool) return pool->Give(std::move(piece));
        return inline_counter->Count(piece, words);
    };

    const std::size_t piece_size = std::max<std::size_t>(1, options.piece_bytes);
    std::u16string text;  // Decoded text not yet in a piece, when the reader decodes.
    bool going = true;
    try {
        for (;;) {
            if (!pieces_as_bytes) {
                reader_decoder.Decode(bytes.data(), bytes.size(), !more, text);
                bytes.clear();
            }
            Piece piece;
            while (going && (pieces_as_bytes ? CutPiece(bytes, piece_size, piece.bytes)
                                             : CutPiece(text, piece_size, piece.text))) {
                going = give(std::move(piece));
                piece = Piece{};
            }
            if (!going || !more) break;
            more = ReadBlock(source, bytes);
        }
        if (going) {
            Piece rest;
            rest.bytes = std::move(bytes);
            rest.text = std::move(text);
            give(std::move(rest));
        }
    } catch (...) {
        words.Abandon();  // The pool's threads end as they find it; the pool joins them.
        throw;
    }

    std::uint64_t replacements = reader_decoder.Replacements();
    if (pool) {
        pool->Close();
        replacements += pool->Replacements();
    } else {
        replacements += inline_counter->Replacements();
    }
    VocabResult result = words.Finish(options.zipf_ranks);
    result.encoding = encoding;
    result.replacements = replacements;
    return result;
}

StopWordSet ReadStopWords(input::Source& source, WordRules rules) {
    std::string bytes;
    while (ReadBlock(source, bytes)) {
    }
    return ParseStopWords(bytes, rules);
}

}  // namespace analysis
