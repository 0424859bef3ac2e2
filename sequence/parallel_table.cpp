#include "sequence/parallel_table.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "sequence/char_class.h"
#include "sequence/chunk_feed.h"
#include "sequence/line_scan.h"
#include "sequence/section_reader.h"
#include "sequence/tiled_word_counter.h"

namespace parallel_table {
namespace {

// Counts the bases of the groups; stops, when asked, at the first group that begins with a
// group's byte: from there on the reader's state no longer depends on the state it started in.
class BaseTally {
  public:
    BaseTally(const SectionReader& reader, bool stop_where_states_meet)
        : reader_(reader), stop_(stop_where_states_meet) {}

    bool OnLine(int64_t) { return true; }
    bool OnGroup() {
        if (!met && char_class::StartsGroup(reader_.GroupByte())) {
            met = true;
            bases_before_meeting = bases;
            if (stop_) return false;
        }
        return true;
    }
    const char* OnRun(const char* p, const char* end) {
        int64_t bases_here = 0;
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            if (cls >= char_class::kBlank) break;
            bases_here += cls <= char_class::kT;
        }
        bases += bases_here;
        return p;
    }
    // Once the states have met, a line's bases are simply counted.
    const char* OnLineGroups(const char* p, const char* line_feed) {
        if (!met) return p;
        bases += line_scan::CountBases(p, line_feed);
        return line_feed;
    }

    static constexpr bool stopped = false;
    int64_t bases = 0;
    bool met = false;
    int64_t bases_before_meeting = 0;

  private:
    const SectionReader& reader_;
    const bool stop_;
};

// What the count of a chunk leaves for the words that span chunk ends.
struct ChunkEnds {
    unsigned phase = 0;  // Bases of the word begun before the chunk.
    bool head_complete = false;
    unsigned head = 0;
    unsigned left_over = 0;
};

// Counts the words of the chunk [bytes, bytes + size) into `counter`, from its entry state
// and phase.
void CountChunk(const char* bytes, std::size_t size, bool expects_group, ByteStream& stream,
                SectionReader& reader, TiledWordCounter& counter, ChunkEnds& ends) {
    stream.View(bytes, size);
    reader.Reset(&stream, false, SectionReader::State{true, expects_group, false});
    counter.StartPiece(ends.phase);
    reader.Scan(counter);
    ends.head_complete = ends.phase > 0 && counter.Head() != nullptr;
    if (ends.head_complete) ends.head = *counter.Head();
    ends.left_over = counter.LeftOverCode();
}

// Adds the words that span chunk ends to `words`, the chunks' ends taken in file order.
template <class Chunks>
void AddSpanningWords(const Chunks& chunks, int64_t* words) {
    unsigned carry = 0;
    for (const auto& chunk : chunks) {
        const ChunkEnds& ends = chunk.ends;
        if (ends.phase == 0) {
            carry = ends.left_over;
        } else if (ends.head_complete) {
            ++words[carry | ends.head];
            carry = ends.left_over;
        } else {
            carry |= ends.left_over;
        }
    }
}

// One chunk of the sequence section, as its threads found it.
struct Chunk {
    // By entry state (0: a token may be a number, 1: the next token is a group): the bases,
    // and whether the token at the end left the next one a group.
    int64_t bases[2] = {0, 0};
    bool exit_expects_group[2] = {false, false};
    bool tallied = false;
    // The thread that waits until the chunk is known, woken alone when it is.
    std::condition_variable* waiting = nullptr;
    // Known once the chunk before it is known and tallied or counted: the entry state and
    // the phase.
    bool expects_group = false;
    ChunkEnds ends;
    // Found by counting it from its true entry state, which tells the next chunk's as well.
    bool counted = false;
    bool counted_exit_expects_group = false;
    unsigned counted_exit_phase = 0;
    bool number_read = false;  // Some position number was read in it,
    int64_t number = 0;        // the last of them.
};

// The threads' shared state. Each thread takes the next chunk from the feed. A chunk whose
// entry state is known already (the chunk before it is counted: always so on one thread) is
// counted at once; any other is first tallied for both entry states, and its thread waits
// until the chunks before it are known, which gives its true entry state and phase, before
// it counts its words.
class Run {
  public:
    Run(ByteStream& stream, unsigned length, int threads, std::size_t chunk_bytes)
        : feed_(stream, ChunkFeed::Cut::kAfterBlank, chunk_bytes),
          stream_(stream),
          length_(length),
          threads_(std::max(threads, 1)) {}

    void Go(Counts& counts) {
        // The calling thread is one of the workers; the others start once the input proves
        // longer than a chunk.
        Work();
        for (std::thread& worker : workers_) worker.join();
        feed_.Finish();
        if (stream_.ReadFailed()) return;
        // Codes past 4^L are never counted: they stay 0.
        counts.words = {};
        AddSpanningWords(chunks_, counts.words.data());
        for (const auto& counter : counters_) counter->AddCountsTo(counts.words.data());
        counts.any_group = any_group_;
        for (const Chunk& chunk : chunks_) {
            if (!chunk.number_read) continue;
            counts.number_read = true;
            counts.last_number = chunk.number;
        }
    }

  private:
    void Work() {
        ChunkFeed::Buffer buffer;
        ByteStream stream;
        SectionReader reader;
        auto counter = std::make_unique<TiledWordCounter>(length_, reader);
        std::condition_variable known;  // Wakes this thread when its chunk is known.
        for (ChunkFeed::Chunk piece; feed_.Next(buffer, piece);) {
            if (piece.index == 0 && !piece.reaches_end) StartHelpers();
            const std::size_t index = piece.index;
            bool expects_group = false;
            ChunkEnds ends;
            {
                std::unique_lock lock(mutex_);
                if (chunks_.size() <= index) chunks_.resize(index + 1);
                Resolve();
                if (known_ <= index) {
                    lock.unlock();
                    const Chunk tallied = Tally(piece.bytes, piece.size, stream, reader);
                    lock.lock();
                    Chunk& chunk = chunks_[index];
                    chunk.bases[0] = tallied.bases[0];
                    chunk.bases[1] = tallied.bases[1];
                    chunk.exit_expects_group[0] = tallied.exit_expects_group[0];
                    chunk.exit_expects_group[1] = tallied.exit_expects_group[1];
                    chunk.tallied = true;
                    Resolve();
                    if (known_ <= index) {
                        chunk.waiting = &known;
                        known.wait(lock, [&] { return known_ > index; });
                        chunk.waiting = nullptr;
                    }
                }
                expects_group = chunks_[index].expects_group;
                ends.phase = chunks_[index].ends.phase;
            }
            CountChunk(piece.bytes, piece.size, expects_group, stream, reader, *counter, ends);
            std::lock_guard lock(mutex_);
            Chunk& chunk = chunks_[index];
            chunk.ends = ends;
            chunk.counted = true;
            chunk.counted_exit_expects_group = reader.state().expect_group;
            chunk.counted_exit_phase = counter->LeftOverBits() / 2;
            chunk.number_read = reader.number_read();
            chunk.number = reader.number();
            Resolve();
        }
        std::lock_guard lock(mutex_);
        any_group_ = any_group_ || counter->any_group;
        counters_.push_back(std::move(counter));
    }

    // Entry states and phases follow in file order as far as the chunks before are tallied
    // or counted. Under the lock.
    void Resolve() {
        for (; known_ < chunks_.size(); ++known_) {
            Chunk& next = chunks_[known_];
            if (known_ > 0) {
                const Chunk& before = chunks_[known_ - 1];
                if (before.counted) {
                    next.expects_group = before.counted_exit_expects_group;
                    next.ends.phase = before.counted_exit_phase;
                } else if (before.tallied) {
                    const bool entry = before.expects_group;
                    next.expects_group = before.exit_expects_group[entry];
                    next.ends.phase = static_cast<unsigned>(
                        (before.ends.phase + static_cast<uint64_t>(before.bases[entry])) % length_);
                } else {
                    return;
                }
            }
            if (next.waiting != nullptr) next.waiting->notify_one();
        }
    }

    // Starts the other workers. Fewer threads than asked for, when the system refuses more,
    // only take longer. On the calling thread.
    void StartHelpers() {
        // No more threads than the input has chunks.
        const int threads = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(threads_), feed_.MostChunks()));
        try {
            workers_.reserve(static_cast<std::size_t>(std::max(threads - 1, 0)));
            for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }

    // The bases of a chunk for both entry states.
    static Chunk Tally(const char* bytes, std::size_t size, ByteStream& stream,
                       SectionReader& reader) {
        Chunk chunk;
        int64_t first_meeting = -1;  // Bases before the states meet, from the first state.
        for (const bool expects_group : {false, true}) {
            stream.View(bytes, size);
            reader.Reset(&stream, false, SectionReader::State{true, expects_group, false});
            BaseTally tally(reader, expects_group);
            const bool ended = reader.Scan(tally);
            if (!expects_group) {
                chunk.bases[0] = tally.bases;
                chunk.exit_expects_group[0] = reader.state().expect_group;
                first_meeting = tally.met ? tally.bases_before_meeting : -1;
            } else if (ended) {
                chunk.bases[1] = tally.bases;  // The states never met.
                chunk.exit_expects_group[1] = reader.state().expect_group;
            } else {
                // From the meeting on both count the same.
                chunk.bases[1] = tally.bases + (chunk.bases[0] - first_meeting);
                chunk.exit_expects_group[1] = chunk.exit_expects_group[0];
            }
        }
        return chunk;
    }

    ChunkFeed feed_;
    ByteStream& stream_;
    const unsigned length_;
    const int threads_;
    std::mutex mutex_;          // Guards everything below.
    std::deque<Chunk> chunks_;  // In file order.
    std::size_t known_ = 0;     // Chunks whose entry state and phase are known.
    std::vector<std::unique_ptr<TiledWordCounter>> counters_;
    bool any_group_ = false;
    std::vector<std::thread> workers_;  // The workers besides the calling thread.
};

// The bytes [begin, end) of the stream's input, fewer at its end; false when a read failed.
bool ReadRange(ByteStream& stream, int64_t begin, int64_t end, std::vector<char>& bytes) {
    const std::size_t wanted = static_cast<std::size_t>(end - begin);
    bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const std::ptrdiff_t read =
            stream.ReadAt(bytes.data() + got, wanted - got, begin + static_cast<int64_t>(got));
        if (read < 0) return false;
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return true;
}

// The chunks from each known start to the next, the last to `last_end`, read from the
// stream at their offsets by the threads that take them, with no lock.
class StartsReader final : public KnownChunks {
  public:
    StartsReader(ByteStream& stream, const std::vector<KnownStart>& starts, int64_t last_end)
        : stream_(stream), starts_(starts), last_end_(last_end) {}

    bool Next(Piece& piece) override {
        // Each thread's bytes, kept from one chunk to the next.
        static thread_local std::vector<char> bytes;
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= starts_.size() || failed_.load(std::memory_order_relaxed)) return false;
        const int64_t end = i + 1 < starts_.size() ? starts_[i + 1].offset : last_end_;
        if (!ReadRange(stream_, starts_[i].offset, end, bytes)) {
            failed_.store(true, std::memory_order_relaxed);
            return false;
        }
        piece = {bytes.data(), bytes.size(), i, starts_[i]};
        return true;
    }
    Outcome Finish() override {
        Outcome outcome;
        if (failed_.load(std::memory_order_relaxed)) {
            stream_.MarkReadFailed();
            outcome.abandoned = true;
            return outcome;
        }
        outcome.held = true;
        outcome.section_begin = starts_.front().offset;
        return outcome;
    }

  private:
    ByteStream& stream_;
    const std::vector<KnownStart>& starts_;
    const int64_t last_end_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
};

// A chunk that another reading handed over, by its number, and what its count left.
struct HandedChunk {
    std::size_t index = 0;
    ChunkEnds ends;
};

// The threads of CountFromKnownChunks: each counts the chunks it is handed, with no lock.
class HandedRun {
  public:
    HandedRun(unsigned length, KnownChunks& chunks) : length_(length), chunks_(chunks) {}

    // The chunks' ends in file order, and their words into `words`.
    std::vector<HandedChunk> Go(int threads, int64_t* words, bool& any_group) {
        std::vector<std::thread> workers;
        try {
            const int helpers = std::max(threads, 1) - 1;
            workers.reserve(static_cast<std::size_t>(helpers));
            for (int i = 0; i < helpers; ++i) workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
        Work();
        for (std::thread& worker : workers) worker.join();
        std::vector<HandedChunk> all;
        any_group = false;
        for (const Worker& worker : done_) {
            all.insert(all.end(), worker.chunks.begin(), worker.chunks.end());
            worker.counter->AddCountsTo(words);
            any_group = any_group || worker.counter->any_group;
        }
        std::sort(all.begin(), all.end(),
                  [](const HandedChunk& a, const HandedChunk& b) { return a.index < b.index; });
        return all;
    }

  private:
    struct Worker {
        std::unique_ptr<TiledWordCounter> counter;
        std::vector<HandedChunk> chunks;
    };

    void Work() {
        ByteStream stream;
        SectionReader reader;
        Worker worker{std::make_unique<TiledWordCounter>(length_, reader), {}};
        for (KnownChunks::Piece piece; chunks_.Next(piece);) {
            HandedChunk& chunk = worker.chunks.emplace_back();
            chunk.index = piece.index;
            chunk.ends.phase =
                static_cast<unsigned>(static_cast<uint64_t>(piece.start.bases_before) % length_);
            CountChunk(piece.bytes, piece.size, piece.start.expects_group, stream, reader,
                       *worker.counter, chunk.ends);
        }
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(worker));
    }

    const unsigned length_;
    KnownChunks& chunks_;
    std::mutex mutex_;  // Guards done_.
    std::vector<Worker> done_;
};

}  // namespace

void Count(ByteStream& stream, unsigned length, int threads, std::size_t chunk_bytes,
           Counts& counts) {
    Run run(stream, length, threads, chunk_bytes);
    run.Go(counts);
}

bool CountFromStarts(ByteStream& stream, unsigned length, int threads,
                     const std::vector<KnownStart>& starts, std::size_t most_chunk_bytes,
                     Counts& counts) {
    if (starts.empty() || !stream.Seekable() || starts.front().offset != stream.Tell())
        return false;
    const int64_t most = static_cast<int64_t>(most_chunk_bytes);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const int64_t span = starts[i + 1].offset - starts[i].offset;
        if (span < 0 || span > most) return false;
    }
    // The last chunk runs to the end of the input, which must come within its bounds.
    const int64_t last_end = starts.back().offset + most;
    char beyond;
    const std::ptrdiff_t past = stream.ReadAt(&beyond, 1, last_end);
    if (past != 0) {
        if (past < 0) stream.MarkReadFailed();
        return past < 0;
    }
    StartsReader chunks(stream, starts, last_end);
    return CountFromKnownChunks(stream, length, threads, chunks, 0, counts);
}

bool CountFromKnownChunks(ByteStream& stream, unsigned length, int threads, KnownChunks& chunks,
                          std::size_t most_rest_bytes, Counts& counts) {
    if (!stream.Seekable()) return false;
    auto words = std::make_unique<std::array<int64_t, 4096>>();
    bool any_group = false;
    HandedRun run(length, chunks);
    std::vector<HandedChunk> handed = run.Go(threads, words->data(), any_group);
    const KnownChunks::Outcome outcome = chunks.Finish();
    if (outcome.abandoned) {
        counts = {};
        return true;
    }
    if (!outcome.held || outcome.section_begin != stream.Tell()) return false;
    if (outcome.has_rest) {
        // The rest of the section, from the chunk that ends the sequence lines to the end.
        std::vector<char> bytes;
        const int64_t most_end = outcome.rest.offset + static_cast<int64_t>(most_rest_bytes);
        const int64_t size = stream.Identity().size;
        const int64_t end = size >= outcome.rest.offset ? size : most_end;
        if (end > most_end) return false;
        char beyond;
        const std::ptrdiff_t past = stream.ReadAt(&beyond, 1, end);
        if (past > 0) return false;
        if (past < 0 || !ReadRange(stream, outcome.rest.offset, end, bytes)) {
            stream.MarkReadFailed();
            return true;
        }
        ByteStream view;
        SectionReader reader;
        TiledWordCounter counter(length, reader);
        HandedChunk& rest = handed.emplace_back();
        rest.index = SIZE_MAX;
        rest.ends.phase =
            static_cast<unsigned>(static_cast<uint64_t>(outcome.rest.bases_before) % length);
        CountChunk(bytes.data(), bytes.size(), outcome.rest.expects_group, view, reader, counter,
                   rest.ends);
        counter.AddCountsTo(words->data());
        any_group = any_group || counter.any_group;
    }
    AddSpanningWords(handed, words->data());
    counts.words = *words;
    counts.any_group = any_group;
    return true;
}

}  // namespace parallel_table
