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
// A sequence line a first pass met: its number, where it stands in the chunk (just after its
// number), and the group characters and level before it from the chunk's start.
struct LineSeen {
    int64_t number = 0;
    int64_t offset = 0;
    int64_t chars = 0;
    int64_t level = 0;
};

class Tally {
  public:
    // Notes the sequence lines in `seen` when it is given.
    Tally(const std::array<int8_t, 8>& steps, bool stop_at_first_line, const SectionReader& reader,
          std::vector<LineSeen>* seen)
        : steps_(steps), stop_(stop_at_first_line), reader_(reader), seen_(seen) {}

    bool OnLine(int64_t number) {
        if (seen_ != nullptr) seen_->push_back({number, reader_.Tell(), chars, level});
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
    int64_t first_line = 0;
    int64_t last_line = 0;
    bool ascending = true;
    int64_t chars_before_line = 0;  // Before the first sequence line.
    int64_t level_before_line = 0;

  private:
    const std::array<int8_t, 8>& steps_;
    const bool stop_;
    const SectionReader& reader_;
    std::vector<LineSeen>* const seen_;
};

// The level over the group characters from the reader's start to character `target`
// (counted from 0) included; stops there.
class LevelAt {
  public:
    LevelAt(const std::array<int8_t, 8>& steps, int64_t target) : steps_(steps), target_(target) {}

    bool OnLine(int64_t) { return true; }
    bool OnGroup() { return true; }
    const char* OnRun(const char* p, const char* end) {
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            if (cls >= char_class::kBlank) break;
            level += steps_[cls];
            if (index_++ == target_) {
                stopped = true;
                return p + 1;
            }
        }
        return p;
    }

    bool stopped = false;  // The target was reached.
    int64_t level = 0;

  private:
    const std::array<int8_t, 8>& steps_;
    const int64_t target_;
    int64_t index_ = 0;
};

// The second pass over a chunk, or its only one when its entry state is known before it is
// read: the levels where blocks close, the marked lines, and what the chunk holds (its
// characters, their level change and its sequence lines).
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
          first_index_(index),
          first_level_(level),
          index_(index),
          level_(level),
          taken_(index % scale) {}

    bool OnLine(int64_t number) {
        if (marks_ != nullptr && ++lines_ % every_ == 0)
            marks_->push_back({number, offset_ + reader_.Tell(), index_, level_});
        if (lines == 0) {
            first_line = number;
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

    // Group characters read, and their level change.
    int64_t chars() const { return index_ - first_index_; }
    int64_t level() const { return level_ - first_level_; }

    static constexpr bool stopped = false;
    std::vector<int64_t> levels;
    int64_t lines = 0;  // Sequence lines met,
    int32_t first_line = 0;
    int32_t last_line = 0;
    bool ascending = true;  // their numbers never decreasing.

  private:
    const std::array<int8_t, 8>& steps_;
    const int64_t scale_;
    const SectionReader& reader_;
    const int64_t offset_;
    std::vector<Mark>* const marks_;
    const int64_t every_;
    int64_t lines_;
    const int64_t first_index_;
    const int64_t first_level_;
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
    int64_t number = 0;
};

// One chunk of the input, as its threads found it.
struct Chunk {
    int64_t offset = 0;  // File offset of its first byte.
    std::size_t size = 0;
    Entry entries[2];  // By entry state: 1 when the next token must be a group.
    // By entry state: whether the lines the first state saw are this state's too, and what
    // this state read before the first of them more than the first state did.
    bool lines_hold[2] = {true, false};
    int64_t more_chars[2] = {0, 0};
    int64_t more_level[2] = {0, 0};
    int64_t lines = 0;
    int64_t first_line = 0;
    int64_t last_line = 0;
    bool ascending = true;
    bool tallied = false;
    // Read once from its true entry state (entries[1] then holds what that state read).
    bool read_once = false;
    // The thread that waits until the chunk is known, woken alone when it is.
    std::condition_variable* waiting = nullptr;
    // Known once the chunk before it is known and tallied or read.
    bool known = false;
    // Decided once it is known and tallied, or read.
    bool summed = false;  // Summed here, not by the caller's scan.
    SectionReader::State state;
    int64_t chars_before = 0;
    int64_t level_before = 0;
    int64_t lines_before = 0;
    // Found by the second pass.
    std::vector<int64_t> block_levels;
    std::vector<Mark> marks;

    // What the chunk read from its true entry state, once it is known.
    const Entry& TrueEntry() const { return entries[read_once || state.expect_group]; }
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
            const Entry& entry = chunk.TrueEntry();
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
        std::vector<LineSeen> seen;          // The sequence lines of this thread's chunk.
        for (ChunkFeed::Chunk piece; feed_.Next(buffer, piece);) {
            if (piece.index == 0 && !piece.reaches_end) StartHelpers();
            const std::size_t index = piece.index;
            Chunk known;
            {
                std::unique_lock lock(mutex_);
                if (chunks_.size() <= index) chunks_.resize(index + 1);
                Chunk& chunk = chunks_[index];
                chunk.offset = piece.offset;
                chunk.size = piece.size;
                Resolve();
                if (chunk.known && (halted_ || piece.offset + static_cast<int64_t>(piece.size) - 1 >
                                                   request_.end)) {
                    // Left to the caller unread, and so is every chunk after it.
                    chunk.read_once = true;
                    chunk.summed = false;
                    halted_ = true;
                    feed_.Stop();
                    Resolve();
                    continue;
                }
                if (chunk.known) {
                    // Its entry state is known before it is read: one pass reads it.
                    known = chunk;
                    lock.unlock();
                    ReadOnce(piece, known, stream, reader);
                    lock.lock();
                    Chunk& read = chunks_[index];
                    Note(known, read);
                    read.read_once = true;
                    read.summed = Sums(read);
                    if (read.summed) {
                        read.block_levels = std::move(known.block_levels);
                        read.marks = std::move(known.marks);
                    }
                    Resolve();
                    continue;
                }
            }
            Chunk tallied = TallyChunk(piece.bytes, piece.size, stream, reader, seen);
            {
                std::unique_lock lock(mutex_);
                Chunk& chunk = chunks_[index];
                Note(tallied, chunk);
                chunk.tallied = true;
                // Known while it was being tallied: decided now, before the chunks after it.
                if (chunk.known) chunk.summed = Sums(chunk);
                Resolve();
                if (!chunk.known) {
                    chunk.waiting = &known_here;
                    known_here.wait(lock, [&] { return chunk.known; });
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
            std::vector<int64_t> block_levels;
            const int state = known.state.expect_group;
            if (!FromLinesSeen(piece, tallied, state, known, seen, stream, reader, block_levels)) {
                // A block closes before the chunk's first sequence line: a scan of it all.
                known.marks.clear();
                ReadOnce(piece, known, stream, reader);
                block_levels = std::move(known.block_levels);
            }
            std::lock_guard lock(mutex_);
            Chunk& chunk = chunks_[index];
            chunk.block_levels = std::move(block_levels);
            chunk.marks = std::move(known.marks);
        }
    }

    // What a pass over a chunk found of its characters and lines, into the chunk kept for
    // all threads.
    static void Note(const Chunk& found, Chunk& chunk) {
        chunk.entries[0] = found.entries[0];
        chunk.entries[1] = found.entries[1];
        chunk.lines = found.lines;
        chunk.first_line = found.first_line;
        chunk.last_line = found.last_line;
        chunk.ascending = found.ascending;
    }

    // Reads the chunk from its known entry state: its block levels and marks, and what it
    // holds into entries[1] and its line fields.
    void ReadOnce(const ChunkFeed::Chunk& piece, Chunk& known, ByteStream& stream,
                  SectionReader& reader) const {
        stream.View(piece.bytes, piece.size);
        reader.Reset(&stream, true, known.state);
        BlockLevels levels(request_.steps, request_.scale, known.chars_before, known.level_before,
                           reader, known.offset, request_.record_marks ? &known.marks : nullptr,
                           request_.every, known.lines_before);
        reader.Scan(levels);
        known.entries[1] = Entry{levels.chars(), levels.level(), reader.state().expect_group,
                                 reader.number_read(), reader.number()};
        known.lines = levels.lines;
        known.first_line = levels.first_line;
        known.last_line = levels.last_line;
        known.ascending = levels.ascending;
        known.block_levels = std::move(levels.levels);
    }

    // The second pass from what the first one saw: the marks are lines it saw, and the level
    // where a block closes is found by reading from the line that holds its last character.
    // False when a block closes before the first line seen (or no line seen holds its last
    // character): the caller then drops what this found and scans the chunk whole.
    bool FromLinesSeen(const ChunkFeed::Chunk& piece, const Chunk& tallied, int state, Chunk& known,
                       const std::vector<LineSeen>& seen, ByteStream& stream, SectionReader& reader,
                       std::vector<int64_t>& block_levels) const {
        if (!tallied.lines_hold[state]) return false;
        const int64_t more_chars = tallied.more_chars[state];
        const int64_t more_level = tallied.more_level[state];
        const int64_t chars = tallied.entries[state].chars;
        const int64_t scale = request_.scale;
        // The first character, counted from the chunk's start, that closes a block.
        for (int64_t at = scale - 1 - known.chars_before % scale; at < chars; at += scale) {
            // The last line seen that begins at or before it.
            const auto after = std::upper_bound(seen.begin(), seen.end(), at,
                                                [more_chars](int64_t a, const LineSeen& line) {
                                                    return a < line.chars + more_chars;
                                                });
            if (after == seen.begin()) return false;
            const LineSeen& line = *(after - 1);
            stream.View(piece.bytes + line.offset,
                        piece.size - static_cast<std::size_t>(line.offset));
            // Just after a line's number, as at the first line's "1".
            reader.Reset(&stream, true, SectionReader::State{false, true, false});
            LevelAt level(request_.steps, at - (line.chars + more_chars));
            reader.Scan(level);
            if (!level.stopped) return false;
            block_levels.push_back(known.level_before + line.level + more_level + level.level);
        }
        if (request_.record_marks) {
            const int64_t every = std::max(request_.every, 1);
            int64_t lines = known.lines_before;
            for (const LineSeen& line : seen)
                if (++lines % every == 0)
                    known.marks.push_back({line.number, known.offset + line.offset,
                                           known.chars_before + line.chars + more_chars,
                                           known.level_before + line.level + more_level});
        }
        return true;
    }

    // Gives the chunks their entry states, indices and levels in file order, as far as the
    // chunks before them are tallied or read. A chunk reaching past the end bound, or holding
    // the character that closes the last block, is left to the caller, and so is every chunk
    // after it. Under the lock.
    void Resolve() {
        for (; known_ < chunks_.size(); ++known_) {
            Chunk& next = chunks_[known_];
            if (known_ == 0) {
                next.state = request_.state;
            } else {
                const Chunk& before = chunks_[known_ - 1];
                if (!before.tallied && !before.read_once) return;
                const Entry& entry = before.TrueEntry();
                next.state = SectionReader::State{true, entry.exit_expects_group, false};
                next.chars_before = before.chars_before + entry.chars;
                next.level_before = before.level_before + entry.level;
                next.lines_before = before.lines_before + before.lines;
            }
            next.known = true;
            // A tallied chunk is decided now; one read once, when it has been read.
            if (next.tallied) next.summed = Sums(next);
            if (next.waiting != nullptr) next.waiting->notify_one();
        }
    }

    // Whether a known chunk, tallied or read, is summed here; once one is not, no later
    // one is. Under the lock.
    bool Sums(const Chunk& chunk) {
        const bool sums = !halted_ &&
                          chunk.offset + static_cast<int64_t>(chunk.size) - 1 <= request_.end &&
                          chunk.chars_before + chunk.TrueEntry().chars < request_.chars_limit;
        if (!sums) {
            halted_ = true;
            feed_.Stop();
        }
        return sums;
    }

    // Starts the other workers. Fewer threads than asked for, when the system refuses more,
    // only take longer. On the calling thread.
    void StartHelpers() {
        // No more threads than the input has chunks.
        const int threads = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(request_.threads), feed_.MostChunks()));
        try {
            workers_.reserve(static_cast<std::size_t>(std::max(threads - 1, 0)));
            for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }

    // A chunk for both entry states.
    Chunk TallyChunk(const char* bytes, std::size_t size, ByteStream& stream, SectionReader& reader,
                     std::vector<LineSeen>& seen) const {
        Chunk chunk;
        seen.clear();
        FirstLine first{};
        for (const bool expects_group : {false, true}) {
            stream.View(bytes, size);
            reader.Reset(&stream, true, SectionReader::State{true, expects_group, false});
            Tally tally(request_.steps, expects_group, reader, expects_group ? nullptr : &seen);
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
                chunk.lines_hold[1] = true;
                chunk.more_chars[1] = tally.chars - first.chars;
                chunk.more_level[1] = tally.level - first.level;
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
