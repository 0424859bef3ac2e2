#include "analysis/kmers/kmers.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/kmers/kmer_code.h"
#include "analysis/kmers/kmer_threads.h"

namespace analysis {
namespace {

// Fewer starts than this in a piece are not worth a thread of their own.
constexpr std::size_t kMinPieceStarts = std::size_t{1} << 16;
// Up to this k each thread keeps a table of 4^k counters of its own (256 KiB at k = 8), which
// stays in its cache; longer dense words are sorted into blocks of codes first.
constexpr int kDirectMaxK = 8;
// Blocks of codes that dense words are sorted into: at most 2^kBucketBits, of at least 4096
// codes each.
constexpr int kBucketBits = 9;
// Bytes of scratch that each reading thread holds (its chunks of the input).
constexpr std::size_t kReaderBytes = std::size_t{3} << 20;
// The rounds of a bounded count take at most this share of its memory.
constexpr std::size_t kRoundShare = 16;

// The characters of a round: the settings' size, or less where memory is bounded.
std::size_t RoundChars(const KmerSettings& s) {
    if (s.memory == 0) return s.round_chars;
    return std::max<std::size_t>(static_cast<std::size_t>(s.k),
                                 std::min(s.round_chars, s.memory / kRoundShare / 16));
}

// Bytes of a round in memory besides the counts: the characters gathered and those being
// counted, and the codes sorted into boxes (up to 8 bytes a word, twice for their growth).
std::size_t RoundBytes(const KmerSettings& s) { return RoundChars(s) * 18; }

// Bytes of the dense table of k-base words, with the table each thread keeps for short ones.
std::size_t DenseBytes(const KmerSettings& s) {
    const std::size_t codes = std::size_t{1} << (2 * s.k);
    const std::size_t threads = static_cast<std::size_t>(s.threads);
    return 8 * codes + (s.k <= kDirectMaxK ? threads * 4 * codes : 0);
}

// What a count holds besides its table or bins: rounds and the threads that read.
std::size_t FixedBytes(const KmerSettings& s) {
    return RoundBytes(s) + kReaderBytes * (static_cast<std::size_t>(s.threads) + 2);
}

// True when the spectrum is held in a dense table: always for short words, and up to
// kDenseMaxK when the table fits the memory allowed.
bool DenseFits(const KmerSettings& s) {
    if (s.k <= kDirectMaxK) return true;
    if (s.k > kDenseMaxK) return false;
    return s.memory == 0 || DenseBytes(s) + FixedBytes(s) <= s.memory;
}

// A stretch of the starts of one record within the round's characters.
struct Piece {
    const char* chars;    // The first character of the first word.
    std::size_t starts;   // Starts in the piece; its characters run to starts + k - 1.
    std::uint64_t phase;  // Position of the first start in the record, modulo the step.
};

// Reads the words of `piece` and hands the code of each counted one to emit; returns the
// number of skipped starts. The base codes roll: each character shifts into the forward
// code and, complemented, into the reverse code, and `run` counts the bases since the last
// character that is not one, so a word is whole exactly when run >= k.
template <bool kCanonical, bool kStepped, class Emit>
std::uint64_t ScanPiece(const Piece& piece, int k, int step, Emit&& emit) {
    const std::uint64_t mask = (std::uint64_t{1} << (2 * k)) - 1;
    const int high = 2 * (k - 1);
    std::uint64_t forward = 0, reverse = 0, skipped = 0;
    std::size_t run = 0;
    const auto push = [&](char ch) {
        const std::uint64_t base = kBaseCode[static_cast<unsigned char>(ch)];
        if (base > 3) {
            run = 0;
            return;
        }
        ++run;
        forward = ((forward << 2) | base) & mask;
        if constexpr (kCanonical) reverse = (reverse >> 2) | ((3 - base) << high);
    };
    const char* p = piece.chars;
    for (int i = 0; i < k - 1; ++i) push(p[i]);
    p += k - 1;
    std::uint64_t phase = piece.phase;
    for (std::size_t s = 0; s < piece.starts; ++s) {
        push(p[s]);
        if (!kStepped || phase == 0) {
            if (run >= static_cast<std::size_t>(k)) {
                emit(kCanonical ? std::min(forward, reverse) : forward);
            } else {
                ++skipped;
            }
        }
        if constexpr (kStepped)
            phase = phase + 1 == static_cast<std::uint64_t>(step) ? 0 : phase + 1;
    }
    return skipped;
}

// One thread's words on their way into many buckets (lists of T, one a bucket): each bucket
// gathers kStaged words in a short line of its own before they go to its list together, so
// that the lists, far apart in memory, are written a line at a time rather than a word at a
// time. The order of a bucket's words is kept.
template <class T>
class StagedBuckets {
  public:
    explicit StagedBuckets(std::size_t buckets)
        : lines_(std::make_unique_for_overwrite<T[]>(buckets * kStaged)),
          fill_(std::make_unique<std::uint8_t[]>(buckets)),
          buckets_(buckets) {}

    void Put(std::vector<std::vector<T>>& lists, std::size_t bucket, T value) {
        std::uint8_t& fill = fill_[bucket];
        T* line = lines_.get() + bucket * kStaged;
        line[fill] = value;
        if (++fill == kStaged) {
            std::vector<T>& list = lists[bucket];
            const std::size_t size = list.size();
            list.resize(size + kStaged);
            std::memcpy(list.data() + size, line, kStaged * sizeof(T));
            fill = 0;
        }
    }
    // Hands every staged word to its list.
    void Flush(std::vector<std::vector<T>>& lists) {
        for (std::size_t b = 0; b < buckets_; ++b) {
            const T* line = lines_.get() + b * kStaged;
            lists[b].insert(lists[b].end(), line, line + fill_[b]);
            fill_[b] = 0;
        }
    }

  private:
    static constexpr std::uint8_t kStaged = 16;
    std::unique_ptr<T[]> lines_;
    std::unique_ptr<std::uint8_t[]> fill_;
    std::size_t buckets_;
};

template <class Emit>
std::uint64_t Scan(const Piece& piece, const KmerSettings& s, Emit&& emit) {
    if (s.canonical) {
        return s.step == 1 ? ScanPiece<true, false>(piece, s.k, s.step, emit)
                           : ScanPiece<true, true>(piece, s.k, s.step, emit);
    }
    return s.step == 1 ? ScanPiece<false, false>(piece, s.k, s.step, emit)
                       : ScanPiece<false, true>(piece, s.k, s.step, emit);
}

}  // namespace

// Gathers characters of one or more records into a round, and counts a round's words on
// several threads: each thread takes pieces of the round's starts, with the k - 1 characters
// after its last start, so that no word is lost or counted twice at a piece's edge. A full
// round is counted in the background while the next one is gathered.
//
// Words of up to kDirectMaxK bases go to a small table of 32-bit counters per thread, added
// up at the end. Longer words are first sorted by the high bits of their code (dense, binned)
// or of their mixed code (hashed) into buckets, one set a thread; then each bucket is counted
// by one thread: within a counter block that stays in the processor's cache (dense), into its
// own sorted bin (binned), or into its own hash shard (hashed).
class KmerCounter::Engine {
  public:
    explicit Engine(const KmerSettings& settings)
        : s_(settings), round_chars_(RoundChars(settings)) {}
    ~Engine() {
        if (background_.joinable()) background_.join();
    }

    void BeginRecord() {
        segments_.push_back({buffer_.size(), 0});
        open_ = true;
    }

    void Append(const char* p, std::size_t n) {
        while (n > 0) {
            const std::size_t room = round_chars_ - buffer_.size();
            const std::size_t take = std::min(room, n);
            buffer_.append(p, take);
            p += take;
            n -= take;
            if (buffer_.size() == round_chars_) Flush(true);
        }
    }

    void EndRecord() { open_ = false; }

    // Counts what is gathered and hands over the spectrum.
    KmerSpectrum Take() {
        Flush(false);
        Wait();
        KmerSpectrum spectrum = std::move(Spectrum(false));
        if (spectrum.counts.IsDense()) FoldThreadTables(spectrum);
        if (spectrum.counts.IsBinned()) {
            KmerBins& bins = spectrum.counts.Bins();
            Settle(bins);
            // A count that went out to scratch space goes out whole, so that reading it back
            // needs little memory beside the rows ranked from it.
            if (bins.Spilled()) {
                ForBuckets(bins.Size(), s_.threads, [&](int, std::size_t bin) { bins.Spill(bin); });
                bins.Pool().Release();
                ::malloc_trim(0);
            }
        }
        spectrum_.reset();
        return spectrum;
    }

  private:
    struct Segment {
        std::size_t begin;   // Offset of the segment's first character in its buffer.
        std::uint64_t base;  // Its position in its record.
    };
    // The characters of a round and where each record's begin.
    struct Round {
        std::string buffer;
        std::vector<Segment> segments;
    };

    // The spectrum being counted, made at the first round: dense for short words and binned
    // for long ones, unless one record of a per-record count is too short to be worth 4^k
    // counters or a set of bins (then hashed).
    KmerSpectrum& Spectrum(bool full_round) {
        if (!spectrum_) {
            spectrum_.emplace();
            spectrum_->k = s_.k;
            spectrum_->step = s_.step;
            spectrum_->canonical = s_.canonical;
            const bool large = !s_.per_record || full_round;
            if (DenseFits(s_) && large && WorthDense()) {
                spectrum_->counts = KmerCounts::Dense(s_.k);
            } else if (large && !DenseFits(s_)) {
                spectrum_->counts = KmerCounts::Binned(s_.k);
            } else {
                spectrum_->counts = KmerCounts::Hashed();
            }
        }
        return *spectrum_;
    }

    // Whether a record of a per-record count is worth 4^k counters: its round of characters
    // holds at least one for every 64 of them. Rounds of the usual size always do, and so
    // does any round of a count whose dense table fits its memory bound.
    bool WorthDense() const {
        return !s_.per_record || round_chars_ >= (std::size_t{1} << (2 * s_.k)) / 64;
    }

    // Counts the words of the gathered segments (a full round in the background); keeps the
    // last k - 1 characters of an open record for the next round.
    void Flush(bool full_round) {
        KmerSpectrum& spectrum = Spectrum(full_round);
        std::string kept;
        std::vector<Segment> next;
        if (open_ && !segments_.empty()) {
            const Segment last = segments_.back();
            const std::size_t length = buffer_.size() - last.begin;
            const std::size_t keep = std::min(length, static_cast<std::size_t>(s_.k) - 1);
            kept.assign(buffer_, buffer_.size() - keep, keep);
            next.assign(1, {0, last.base + (length - keep)});
        }
        Wait();
        counting_.buffer.swap(buffer_);
        counting_.segments.swap(segments_);
        // The next round is gathered into the buffer of the round counted before, whose
        // pages are mapped already.
        if (full_round) buffer_.reserve(round_chars_);
        buffer_.assign(kept);
        segments_.swap(next);
        // A round of fewer starts than a piece's worth is counted here: starting a thread
        // would cost more than counting it.
        const bool background = full_round && round_chars_ >= kMinPieceStarts;
        bool counted_here = !background;
        if (background) {
            try {
                background_ = std::thread([this, &spectrum] {
                    try {
                        Count(spectrum, counting_);
                    } catch (...) {
                        failure_ = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                counted_here = true;  // No thread to be had: the round is counted here.
            }
        }
        if (counted_here) Count(spectrum, counting_);
    }

    // Waits for the round counted in the background, if any, and throws what it threw.
    void Wait() {
        if (background_.joinable()) background_.join();
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

    void Count(KmerSpectrum& spectrum, const Round& round) {
        if (s_.abandon != nullptr && s_.abandon->load()) return;
        const std::vector<Piece> pieces = Pieces(round);
        if (pieces.empty()) return;
        if (spectrum.counts.IsBinned()) {
            spectrum.counts.Bins().Visit([&](auto& bins) { CountBinned(spectrum, bins, pieces); });
            if (Overfull(spectrum.counts.Bins())) Spill(spectrum.counts.Bins());
        } else if (!spectrum.counts.IsDense()) {
            CountHashed(spectrum, pieces);
        } else if (s_.k <= kDirectMaxK) {
            CountDirect(spectrum, pieces);
        } else {
            CountBucketed(spectrum, pieces);
        }
    }

    // The round's starts cut into pieces of about equal size, at most one a thread.
    std::vector<Piece> Pieces(const Round& round) const {
        const std::size_t k = static_cast<std::size_t>(s_.k);
        const auto end = [&](std::size_t i) {
            return i + 1 < round.segments.size() ? round.segments[i + 1].begin
                                                 : round.buffer.size();
        };
        std::size_t total = 0;
        for (std::size_t i = 0; i < round.segments.size(); ++i) {
            const std::size_t length = end(i) - round.segments[i].begin;
            if (length >= k) total += length - k + 1;
        }
        if (total == 0) return {};
        const std::size_t threads = std::clamp<std::size_t>(total / kMinPieceStarts, 1,
                                                            static_cast<std::size_t>(s_.threads));
        const std::size_t share = (total + threads - 1) / threads;
        std::vector<Piece> pieces;
        for (std::size_t i = 0; i < round.segments.size(); ++i) {
            const std::size_t length = end(i) - round.segments[i].begin;
            if (length < k) continue;
            const std::size_t starts = length - k + 1;
            for (std::size_t first = 0; first < starts; first += share) {
                const std::uint64_t position = round.segments[i].base + first;
                pieces.push_back({round.buffer.data() + round.segments[i].begin + first,
                                  std::min(share, starts - first),
                                  position % static_cast<std::uint64_t>(s_.step)});
            }
        }
        return pieces;
    }

    // Hands the pieces out to at most s_.threads threads; job(thread, piece). They go a batch
    // at a time, so that a round of many short records (a piece each) costs few handoffs.
    template <class Job>
    void ForPieces(const std::vector<Piece>& pieces, int threads, Job&& job) {
        const std::size_t batch =
            std::max<std::size_t>(1, pieces.size() / (16 * static_cast<std::size_t>(threads)));
        std::atomic<std::size_t> next{0};
        threads_.Run(threads, [&](int thread) {
            for (std::size_t first; (first = next.fetch_add(batch)) < pieces.size();) {
                const std::size_t end = std::min(first + batch, pieces.size());
                for (std::size_t i = first; i < end; ++i) job(thread, pieces[i]);
            }
        });
    }

    // Runs job(thread, bucket) for every one of `buckets` on at most `threads` threads.
    template <class Job>
    void ForBuckets(std::size_t buckets, int threads, Job&& job) {
        std::atomic<std::size_t> next{0};
        threads_.Run(
            static_cast<int>(std::min<std::size_t>(buckets, static_cast<std::size_t>(threads))),
            [&](int thread) {
                for (std::size_t b; (b = next.fetch_add(1)) < buckets;) job(thread, b);
            });
    }

    // One thread for every piece, up to the settings' threads, but no more than the starts
    // are worth: a round of many short records needs no thread for each.
    int ThreadsFor(const std::vector<Piece>& pieces) const {
        std::size_t starts = 0;
        for (const Piece& piece : pieces) starts += piece.starts;
        return static_cast<int>(std::min({pieces.size(), static_cast<std::size_t>(s_.threads),
                                          std::max<std::size_t>(1, starts / kMinPieceStarts)}));
    }

    // Sorts each piece's codes into the buckets of its thread, split(code) telling a code's
    // bucket and what of it the bucket keeps, and adds up the skipped starts.
    template <class Code, class Split>
    void Sort(KmerSpectrum& spectrum, const std::vector<Piece>& pieces, std::size_t buckets,
              std::vector<std::vector<std::vector<Code>>>& boxes, Split&& split) {
        const int threads = ThreadsFor(pieces);
        boxes.resize(static_cast<std::size_t>(threads));
        // Room for a bucket's even share of the round and a margin, so that few lists grow
        // (and copy themselves) as they fill.
        std::size_t starts = 0;
        for (const Piece& piece : pieces) starts += piece.starts;
        const std::size_t share = starts / static_cast<std::size_t>(threads) / buckets;
        for (auto& box : boxes) {
            box.resize(buckets);
            for (auto& codes : box) {
                codes.clear();
                codes.reserve(share + share / 4 + 32);
            }
        }
        std::vector<std::uint64_t> skipped(boxes.size(), 0);
        std::vector<std::optional<StagedBuckets<Code>>> stages(boxes.size());
        ForPieces(pieces, threads, [&](int thread, const Piece& piece) {
            auto& box = boxes[static_cast<std::size_t>(thread)];
            auto& stage = stages[static_cast<std::size_t>(thread)];
            if (!stage) stage.emplace(buckets);
            skipped[static_cast<std::size_t>(thread)] += Scan(piece, s_, [&](std::uint64_t code) {
                const auto [bucket, kept] = split(code);
                stage->Put(box, bucket, kept);
            });
        });
        for (std::size_t t = 0; t < boxes.size(); ++t) {
            if (stages[t]) stages[t]->Flush(boxes[t]);
            for (const auto& codes : boxes[t]) spectrum.words += codes.size();
            spectrum.skipped += skipped[t];
        }
    }

    void CountDirect(KmerSpectrum& spectrum, const std::vector<Piece>& pieces) {
        const int threads = ThreadsFor(pieces);
        std::size_t round = 0;
        for (const Piece& piece : pieces) round += piece.starts;
        // A 32-bit counter could overflow only after 4 billion words of one table.
        for (std::size_t t = 0; t < tables_.size(); ++t)
            if (table_words_[t] + round >= UINT32_MAX) FoldThreadTable(spectrum, t);
        while (tables_.size() < static_cast<std::size_t>(threads)) {
            tables_.emplace_back(spectrum.counts.DenseCounters().size(), 0);
            table_words_.push_back(0);
        }
        std::vector<std::uint64_t> words(static_cast<std::size_t>(threads), 0);
        std::vector<std::uint64_t> skipped(words.size(), 0);
        ForPieces(pieces, threads, [&](int thread, const Piece& piece) {
            std::uint32_t* table = tables_[static_cast<std::size_t>(thread)].data();
            std::uint64_t counted = 0;
            skipped[static_cast<std::size_t>(thread)] += Scan(piece, s_, [&](std::uint64_t code) {
                ++table[code];
                ++counted;
            });
            words[static_cast<std::size_t>(thread)] += counted;
        });
        for (std::size_t t = 0; t < words.size(); ++t) {
            table_words_[t] += words[t];
            spectrum.words += words[t];
            spectrum.skipped += skipped[t];
        }
    }

    void FoldThreadTable(KmerSpectrum& spectrum, std::size_t t) {
        std::vector<std::uint64_t>& dense = spectrum.counts.DenseCounters();
        std::vector<std::uint32_t>& table = tables_[t];
        for (std::size_t code = 0; code < table.size(); ++code) dense[code] += table[code];
        std::fill(table.begin(), table.end(), 0);
        table_words_[t] = 0;
    }

    void FoldThreadTables(KmerSpectrum& spectrum) {
        for (std::size_t t = 0; t < tables_.size(); ++t)
            if (table_words_[t] != 0) FoldThreadTable(spectrum, t);
    }

    // Dense words too long for a table per thread: sorted by their highest bits into blocks
    // of codes, each block then counted by one thread.
    void CountBucketed(KmerSpectrum& spectrum, const std::vector<Piece>& pieces) {
        const int block_bits = 2 * s_.k - std::min(kBucketBits, 2 * s_.k - 12);
        const std::size_t buckets = spectrum.counts.DenseCounters().size() >> block_bits;
        Sort(spectrum, pieces, buckets, boxes32_, [block_bits](std::uint64_t code) {
            return std::pair{static_cast<std::size_t>(code >> block_bits),
                             static_cast<std::uint32_t>(code)};
        });
        // A block's counters (256 KiB at most) stay in the second-level cache of the thread
        // counting it, with room for the codes streaming through.
        std::uint64_t* dense = spectrum.counts.DenseCounters().data();
        ForBuckets(buckets, ThreadsFor(pieces), [&](int, std::size_t bucket) {
            for (const auto& box : boxes32_)
                for (const std::uint32_t code : box[bucket]) ++dense[code];
        });
    }

    void CountHashed(KmerSpectrum& spectrum, const std::vector<Piece>& pieces) {
        std::vector<KmerHash>& shards = spectrum.counts.Shards();
        Sort(spectrum, pieces, shards.size(), boxes64_, [](std::uint64_t code) {
            return std::pair{static_cast<std::size_t>(KmerCounts::ShardOf(MixKmer(code))), code};
        });
        ForBuckets(shards.size(), ThreadsFor(pieces), [&](int, std::size_t shard) {
            for (const auto& box : boxes64_)
                shards[shard].AddEach(box[shard].data(), box[shard].size());
        });
    }

    // Long words sorted by their high bits into the bins, only the suffix of each kept.
    template <int W>
    void CountBinned(KmerSpectrum& spectrum, std::vector<KmerBin<W>>& bins,
                     const std::vector<Piece>& pieces) {
        using Boxes = SuffixBoxes<W>;
        if (!std::holds_alternative<Boxes>(suffix_boxes_)) suffix_boxes_.template emplace<Boxes>();
        Boxes& boxes = std::get<Boxes>(suffix_boxes_);
        const int shift = spectrum.counts.Bins().SuffixBits();
        const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
        Sort(spectrum, pieces, bins.size(), boxes, [shift, mask](std::uint64_t code) {
            return std::pair{static_cast<std::size_t>(code >> shift), KmerSuffix<W>::Of(code & mask)};
        });
        KmerBlockPool& pool = spectrum.counts.Bins().Pool();
        ForBuckets(bins.size(), ThreadsFor(pieces), [&](int, std::size_t bin) {
            for (const auto& box : boxes) bins[bin].Append(pool, box[bin].data(), box[bin].size());
        });
    }

    // True when the bins, with the words of another round, could take more memory than the
    // count may hold.
    bool Overfull(KmerBins& bins) {
        if (s_.memory == 0) return false;
        const std::size_t fixed = FixedBytes(s_);
        const std::size_t held = bins.Pool().InUse() * KmerBlockPool::kBytes;
        // A round may bring each bin to a block more, however few its words.
        const std::size_t next_round = round_chars_ * 8 + bins.Size() * KmerBlockPool::kBytes;
        // The allocator keeps some freed room of its own: a twenty-fifth of the memory is
        // left to it.
        return fixed + held + next_round > s_.memory - s_.memory / 25;
    }

    // Writes every bin out to scratch space as a sorted run, on every thread.
    void Spill(KmerBins& bins) {
        Settle(bins);
        bins.MakeScratch(s_.scratch);
        ForBuckets(bins.Size(), s_.threads, [&](int, std::size_t bin) { bins.Spill(bin); });
    }

    // Merges what every bin was handed, on every thread.
    void Settle(KmerBins& bins) {
        bins.Visit([&](auto& typed) {
            ForBuckets(typed.size(), s_.threads,
                       [&](int, std::size_t bin) { typed[bin].Settle(bins.Pool()); });
        });
    }

    const KmerSettings s_;
    const std::size_t round_chars_;  // Characters gathered before a round is counted.
    std::exception_ptr failure_;     // Thrown by the round counted in the background.
    std::string buffer_;             // The round being gathered, records one after the other.
    std::vector<Segment> segments_;  // Where each record's characters begin in buffer_.
    bool open_ = false;              // The last segment's record goes on.
    Round counting_;                 // The round being counted.
    std::thread background_;         // Counting counting_, when it is a full round.
    KmerThreads threads_;            // The threads every count runs on, one count at a time.
    std::optional<KmerSpectrum> spectrum_;
    std::vector<std::vector<std::uint32_t>> tables_;  // Direct counters of each thread.
    std::vector<std::uint64_t> table_words_;          // Words in each since it was folded.
    std::vector<std::vector<std::vector<std::uint32_t>>> boxes32_;  // [thread][block] codes.
    std::vector<std::vector<std::vector<std::uint64_t>>> boxes64_;  // [thread][shard] codes.
    template <int W>
    using SuffixBoxes = std::vector<std::vector<std::vector<KmerSuffix<W>>>>;
    // [thread][bin] suffixes, of the width of the bins.
    std::variant<std::monostate, SuffixBoxes<1>, SuffixBoxes<2>, SuffixBoxes<3>, SuffixBoxes<4>, SuffixBoxes<5>,
                 SuffixBoxes<6>, SuffixBoxes<7>>
        suffix_boxes_;
};

std::size_t KmerMemoryNeed(const KmerSettings& settings) {
    const std::size_t dense = DenseBytes(settings);
    // Every bin holds a block of merged words and a block of words appended, and may take
    // one more in a round.
    const std::size_t binned = KmerBins(settings.k).Size() * 3 * KmerBlockPool::kBytes;
    const std::size_t table = settings.k <= kDirectMaxK   ? dense
                              : settings.k <= kDenseMaxK ? std::min(dense, binned)
                                                         : binned;
    const std::size_t base =
        table + kReaderBytes * (static_cast<std::size_t>(settings.threads) + 2);
    // The rounds take a share of the memory: 18 bytes a character and 8 for the words of the
    // next, in rounds of memory / (16 kRoundShare) characters.
    constexpr std::size_t kShare = 16 * kRoundShare;
    return base * kShare / (kShare - 26) + 1;
}

KmerCounter::KmerCounter(const KmerSettings& settings, Done done)
    : engine_(std::make_unique<Engine>(settings)), settings_(settings), done_(std::move(done)) {}

KmerCounter::~KmerCounter() = default;

void KmerCounter::BeginRecord(const records::RecordInfo& info) {
    ++records_;
    record_ = info;
    engine_->BeginRecord();
}

void KmerCounter::Characters(const char* p, std::size_t n) { engine_->Append(p, n); }

void KmerCounter::EndRecord() {
    engine_->EndRecord();
    if (!settings_.per_record) return;
    KmerSpectrum spectrum = engine_->Take();
    spectrum.record = record_;
    done_(std::move(spectrum));
}

void KmerCounter::Finish() {
    if (!settings_.per_record) done_(engine_->Take());
}

KmerSpectrum CountKmers(const std::string& sequence, const KmerSettings& settings) {
    KmerSpectrum result;
    KmerCounter counter(settings, [&](KmerSpectrum&& spectrum) { result = std::move(spectrum); });
    counter.BeginRecord({"", 1});
    if (!sequence.empty()) counter.Characters(sequence.data(), sequence.size());
    counter.EndRecord();
    counter.Finish();
    return result;
}

}  // namespace analysis
