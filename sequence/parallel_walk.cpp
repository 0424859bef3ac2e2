#include "sequence/parallel_walk.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "sequence/char_class.h"
#include "sequence/chunk_feed.h"
#include "sequence/line_scan.h"

namespace parallel_walk {
namespace {

// The first pass over a chunk: its group characters, their level change and its sequence
// lines. Stops, when asked, at the first sequence line: from there on the reader's state no
// longer depends on the state it started in.
class Tally {
  public:
    Tally(const std::array<int8_t, 8>& steps, bool stop_at_first_line)
        : steps_(steps), stop_(stop_at_first_line) {}

    bool OnLine(int32_t number) {
        if (lines == 0) {
            first_line = number;
            chars_before_line = chars;
            level_before_line = level;
            if (stop_) return false;
        } else if (number < last_line) {
            ascending = false;
        }
        last_line = number;
        ++lines;
        return true;
    }
    bool OnGroup() { return true; }
    const char* OnRun(const char* p, const char* end) {
        const char* const first = p;
        int64_t level_here = 0;
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            if (cls >= char_class::kBlank) break;
            level_here += steps_[cls];
        }
        chars += p - first;
        level += level_here;
        return p;
    }
    const char* OnLineGroups(const char* p, const char* line_feed) {
        const line_scan::Counts counts = line_scan::CountCharacters(p, line_feed);
        chars += counts.chars;
        level += line_scan::LevelChange(counts, steps_);
        return line_feed;
    }

    static constexpr bool stopped = false;
    int64_t chars = 0;
    int64_t level = 0;
    int64_t lines = 0;
    int32_t first_line = 0;
    int32_t last_line = 0;
    bool ascending = true;
    int64_t chars_before_line = 0;  // Before the first sequence line.
    int64_t level_before_line = 0;

  private:
    const std::array<int8_t, 8>& steps_;
    const bool stop_;
};

// The second pass over a chunk: the levels where blocks close, and the marked lines.
class BlockLevels {
  public:
    BlockLevels(const std::array<int8_t, 8>& steps, int64_t scale, int64_t index, int64_t level,
                const SectionReader& reader, int64_t offset, std::vector<Mark>* marks,
                int32_t every, int64_t lines_before)
        : steps_(steps),
          scale_(scale),
          reader_(reader),
          offset_(offset),
          marks_(marks),
          every_(std::max(every, 1)),
          lines_(lines_before),
          index_(index),
          level_(level),
          taken_(index % scale) {}

    bool OnLine(int32_t number) {
        if (marks_ != nullptr && ++lines_ % every_ == 0)
            marks_->push_back({number, offset_ + reader_.Tell(), index_, level_});
        return true;
    }
    bool OnGroup() { return true; }
    const char* OnRun(const char* p, const char* end) {
        const char* const first = p;
        int64_t level = level_;
        int64_t taken = taken_;
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            if (cls >= char_class::kBlank) break;
            level += steps_[cls];
            if (++taken == scale_) {
                levels.push_back(level);
                taken = 0;
            }
        }
        index_ += p - first;
        level_ = level;
        taken_ = taken;
        return p;
    }
    // A line in which no block closes is summed at once.
    const char* OnLineGroups(const char* p, const char* line_feed) {
        const line_scan::Counts counts = line_scan::CountCharacters(p, line_feed);
        if (taken_ + counts.chars >= scale_) return p;
        index_ += counts.chars;
        level_ += line_scan::LevelChange(counts, steps_);
        taken_ += counts.chars;
        return line_feed;
    }

    static constexpr bool stopped = false;
    std::vector<int64_t> levels;

  private:
    const std::array<int8_t, 8>& steps_;
    const int64_t scale_;
    const SectionReader& reader_;
    const int64_t offset_;
    std::vector<Mark>* const marks_;
    const int64_t every_;
    int64_t lines_;
    int64_t index_;
    int64_t level_;
    int64_t taken_;
};

// What the first pass found for one entry state.
struct Entry {
    int64_t chars = 0;
    int64_t level = 0;
    bool exit_expects_group = false;
    bool number_read = false;
    int32_t number = 0;
};

// One chunk of the input, as its threads found it.
struct Chunk {
    int64_t offset = 0;  // File offset of its first byte.
    std::size_t size = 0;
    Entry entries[2];  // By entry state: 1 when the next token must be a group.
    int64_t lines = 0;
    int32_t first_line = 0;
    int32_t last_line = 0;
    bool ascending = true;
    bool tallied = false;
    // The thread that waits until the chunk is known, woken alone when it is.
    std::condition_variable* waiting = nullptr;
    // Known once every chunk before it is tallied.
    bool summed = false;  // Summed here, not by the caller's scan.
    SectionReader::State state;
    int64_t chars_before = 0;
    int64_t level_before = 0;
    int64_t lines_before = 0;
    // Found by the second pass.
    std::vector<int64_t> block_levels;
    std::vector<Mark> marks;
};

// The threads' shared state. Each thread takes the next chunk from the feed, tallies it for
// both entry states, waits until the chunks before it are tallied, which gives its true entry
// state, index and level, and finds its block levels.
class Run {
  public:
    Run(ByteStream& stream, const Request& request)
        : feed_(stream, ChunkFeed::Cut::kAfterLineFeed, request.chunk_bytes, request.end),
          request_(request) {}

    Summed Go() {
        // The calling thread is one of the workers; the others start once the input proves
        // longer than a chunk.
        Work();
        for (std::thread& worker : workers_) worker.join();
        feed_.Finish();
        Summed summed;
        summed.resume_offset = request_.start;
        summed.resume_state = request_.state;
        for (Chunk& chunk : chunks_) {
            if (!chunk.summed) break;
            const Entry& entry = chunk.entries[chunk.state.expect_group];
            summed.resume_offset = chunk.offset + static_cast<int64_t>(chunk.size);
            summed.resume_state = SectionReader::State{true, entry.exit_expects_group, false};
            summed.chars += entry.chars;
            summed.level += entry.level;
            summed.block_levels.insert(summed.block_levels.end(), chunk.block_levels.begin(),
                                       chunk.block_levels.end());
            if (chunk.lines > 0) {
                if (summed.lines == 0) {
                    summed.first_line = chunk.first_line;
                } else if (chunk.first_line < summed.last_line) {
                    summed.lines_ascending = false;
                }
                summed.lines_ascending = summed.lines_ascending && chunk.ascending;
                summed.last_line = chunk.last_line;
                summed.lines += chunk.lines;
            }
            if (entry.number_read) {
                summed.number_read = true;
                summed.number = entry.number;
            }
            summed.marks.insert(summed.marks.end(), chunk.marks.begin(), chunk.marks.end());
        }
        return summed;
    }

  private:
    void Work() {
        ChunkFeed::Buffer buffer;
        ByteStream stream;
        SectionReader reader;
        std::condition_variable known_here;  // Wakes this thread when its chunk is known.
        for (ChunkFeed::Chunk piece; feed_.Next(buffer, piece);) {
            if (piece.index == 0 && !piece.reaches_end) StartHelpers();
            const std::size_t index = piece.index;
            Chunk tallied = TallyChunk(piece.bytes, piece.size, index == 0, stream, reader);
            Chunk known;
            {
                std::unique_lock lock(mutex_);
                if (chunks_.size() <= index) chunks_.resize(index + 1);
                Chunk& chunk = chunks_[index];
                chunk.offset = piece.offset;
                chunk.size = piece.size;
                chunk.entries[0] = tallied.entries[0];
                chunk.entries[1] = tallied.entries[1];
                chunk.lines = tallied.lines;
                chunk.first_line = tallied.first_line;
                chunk.last_line = tallied.last_line;
                chunk.ascending = tallied.ascending;
                chunk.tallied = true;
                Resolve();
                if (known_ <= index) {
                    chunk.waiting = &known_here;
                    known_here.wait(lock, [&] { return known_ > index; });
                    chunk.waiting = nullptr;
                }
                known.summed = chunk.summed;
                known.offset = chunk.offset;
                known.state = chunk.state;
                known.chars_before = chunk.chars_before;
                known.level_before = chunk.level_before;
                known.lines_before = chunk.lines_before;
            }
            if (!known.summed) continue;
            stream.View(piece.bytes, piece.size);
            reader.Reset(&stream, true, known.state);
            BlockLevels levels(request_.steps, request_.scale, known.chars_before,
                               known.level_before, reader, known.offset,
                               request_.record_marks ? &known.marks : nullptr, request_.every,
                               known.lines_before);
            reader.Scan(levels);
            std::lock_guard lock(mutex_);
            Chunk& chunk = chunks_[index];
            chunk.block_levels = std::move(levels.levels);
            chunk.marks = std::move(known.marks);
        }
    }

    // Gives the chunks their entry states, indices and levels in file order, as far as they
    // are tallied. A chunk reaching past the end bound, or holding the character that closes
    // the last block, is left to the caller, and so is every chunk after it. Under the lock.
    void Resolve() {
        while (known_ < chunks_.size() && chunks_[known_].tallied) {
            Chunk& next = chunks_[known_];
            if (known_ == 0) {
                next.state = request_.state;
            } else {
                const Chunk& before = chunks_[known_ - 1];
                const Entry& entry = before.entries[before.state.expect_group];
                next.state = SectionReader::State{true, entry.exit_expects_group, false};
                next.chars_before = before.chars_before + entry.chars;
                next.level_before = before.level_before + entry.level;
                next.lines_before = before.lines_before + before.lines;
            }
            const Entry& entry = next.entries[next.state.expect_group];
            next.summed = !halted_ &&
                          next.offset + static_cast<int64_t>(next.size) - 1 <= request_.end &&
                          next.chars_before + entry.chars < request_.chars_limit;
            if (!next.summed) {
                halted_ = true;
                feed_.Stop();
            }
            if (next.waiting != nullptr) next.waiting->notify_one();
            ++known_;
        }
    }

    // Starts the other workers. Fewer threads than asked for, when the system refuses more,
    // only take longer. On the calling thread.
    void StartHelpers() {
        try {
            workers_.reserve(static_cast<std::size_t>(request_.threads - 1));
            for (int i = 1; i < request_.threads; ++i) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }

    // A chunk for both entry states; the first chunk for the walk's own start state only.
    Chunk TallyChunk(const char* bytes, std::size_t size, bool first_chunk, ByteStream& stream,
                     SectionReader& reader) const {
        Chunk chunk;
        FirstLine first{};
        for (const bool expects_group : {false, true}) {
            if (first_chunk && expects_group) break;
            stream.View(bytes, size);
            const SectionReader::State state =
                first_chunk ? request_.state : SectionReader::State{true, expects_group, false};
            reader.Reset(&stream, true, state);
            Tally tally(request_.steps, expects_group);
            const bool ended = reader.Scan(tally);
            Entry& entry = chunk.entries[expects_group];
            if (!expects_group) {
                entry = Entry{tally.chars, tally.level, reader.state().expect_group,
                              reader.number_read(), reader.number()};
                chunk.lines = tally.lines;
                chunk.first_line = tally.first_line;
                chunk.last_line = tally.last_line;
                chunk.ascending = tally.ascending;
                first = FirstLine{tally.chars_before_line, tally.level_before_line};
                if (first_chunk) chunk.entries[1] = entry;
            } else if (ended) {
                // No sequence line: the states never meet.
                entry = Entry{tally.chars, tally.level, reader.state().expect_group,
                              reader.number_read(), reader.number()};
            } else {
                // From the first sequence line on both read the same.
                const Entry& other = chunk.entries[0];
                entry = Entry{tally.chars + (other.chars - first.chars),
                              tally.level + (other.level - first.level), other.exit_expects_group,
                              other.number_read, other.number};
            }
        }
        return chunk;
    }

    // What the first entry state had read before the first sequence line.
    struct FirstLine {
        int64_t chars = 0;
        int64_t level = 0;
    };

    ChunkFeed feed_;
    const Request request_;
    std::mutex mutex_;                  // Guards everything below.
    std::deque<Chunk> chunks_;          // In file order.
    std::size_t known_ = 0;             // Chunks whose entry state is known.
    bool halted_ = false;               // A chunk was left to the caller: no more are taken.
    std::vector<std::thread> workers_;  // The workers besides the calling thread.
};

}  // namespace

Summed Sum(ByteStream& stream, const Request& request) {
    Run run(stream, request);
    return run.Go();
}

}  // namespace parallel_walk
