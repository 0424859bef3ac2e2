#include "records/single_genbank_record.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "records/chunk_threads.h"
#include "records/format.h"
#include "records/record_scanner.h"
#include "records/sequence_bytes.h"

namespace records {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;
constexpr std::size_t kLineStep = 256;  // Longer than most sequence lines.

// Bytes read from the input. Growing leaves the new bytes as they are, not cleared, since a
// read fills them at once.
class ReadBytes {
  public:
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char back() const { return bytes_[size_ - 1]; }
    void clear() { size_ = 0; }
    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(n);
        if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
        bytes_ = std::move(bigger);
        capacity_ = n;
    }
    void resize(std::size_t n) {
        if (n > capacity_) reserve(std::max(n, 2 * capacity_));
        size_ = n;
    }

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Appends the bytes [offset, offset + n) of `input` to `out`, fewer at the input's end;
// false with `error` set when a read failed.
bool ReadAppending(input::Source& input, int64_t offset, std::size_t n, ReadBytes& out,
                   std::string& error) {
    const std::size_t old_size = out.size();
    out.resize(old_size + n);
    std::size_t held = 0;
    while (held < n) {
        const std::ptrdiff_t got = input.ReadAt(out.data() + old_size + held, n - held,
                                                offset + static_cast<int64_t>(held));
        if (got < 0) {
            error = input.Error();
            return false;
        }
        if (got == 0) break;
        held += static_cast<std::size_t>(got);
    }
    out.resize(old_size + held);
    return true;
}

// What the lines from the start of the record to the ORIGIN line hold.
struct Header {
    int locus_lines = 0;
    int64_t sequence_begin = -1;  // Just after the ORIGIN line; -1 when there is none.
};

// Reads the record's lines up to its ORIGIN line, as the scanner decides them.
bool ReadHeader(input::Source& input, int64_t begin, int64_t size, Header& header,
                std::string& error) {
    ReadBytes block;
    std::string line;  // The start of the current line, as far as it is looked at.
    auto decide = [&](int64_t next) {
        if (IsLocusLine(line)) ++header.locus_lines;
        if (IsOriginLine(line)) header.sequence_begin = next;
        line.clear();
        return header.sequence_begin >= 0;
    };
    for (int64_t at = begin; at < size;) {
        block.clear();
        if (!ReadAppending(input, at,
                           static_cast<std::size_t>(std::min<int64_t>(kBlock, size - at)), block,
                           error))
            return false;
        if (block.empty()) break;
        const char* p = block.data();
        const char* const end = p + block.size();
        while (p < end) {
            const void* const found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            const char* const stop = found ? static_cast<const char*>(found) : end;
            const std::size_t room = kLineStartBytes - line.size();
            line.append(p, std::min(room, static_cast<std::size_t>(stop - p)));
            if (!found) break;
            if (decide(at + (stop + 1 - block.data()))) return true;
            p = stop + 1;
        }
        at += static_cast<int64_t>(block.size());
    }
    if (!line.empty()) decide(size);  // The last line, without a line feed.
    return true;
}

// One chunk of the sequence lines: the lines that begin in [nominal, nominal + chunk bytes).
struct Chunk {
    int64_t begin = 0;           // The first of its lines.
    int64_t sequence_end = 0;    // Where the sequence lines end within it.
    bool ends_sequence = false;  // It holds the line "//" that ends the sequence lines.
    int locus_lines = 0;
    GroupFilter groups;  // Counted as if the line before ended in a group.
    std::string error;
    std::size_t lines_at = 0;  // Where its first line stands in the bytes read for it.
};

// Counts the lines [p, end) into `groups`, line by line as the scanner hands them on.
void CountLines(const char* p, const char* const end, GroupFilter& groups) {
    while (p < end) {
        const void* const found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* const stop = found ? static_cast<const char*>(found) + 1 : end;
        groups.Count(p, stop);
        p = stop;
    }
}

// Whether the line at `line` in [line, end) is the line "//" that ends the sequence lines.
bool EndsSequence(const char* const line, const char* const end) {
    const char* p = line;
    while (p < end && ByteClassOf(*p) == kBlank) ++p;
    return p < end && *p == '/' && FirstToken(LineStart(line, end)) == "//";
}

// Goes through the whole lines [lines, end) of a chunk as the scanner does: counts its
// LOCUS lines, finds the line "//", and counts the groups of the sequence lines before it.
void ReadLines(const char* const lines, const char* const end, Chunk& chunk,
               const char*& sequence_end) {
    sequence_end = end;
    for (const char* p = lines; p < end;) {
        // Lines of the usual layout, the common case, are neither LOCUS nor "//".
        if (sequence_end == end && (p = chunk.groups.CountUsualLines(p, end)) == end) break;
        const void* const found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* const stop = found ? static_cast<const char*>(found) + 1 : end;
        if (*p == 'L') chunk.locus_lines += IsLocusLine(LineStart(p, end));
        if (sequence_end == end) {
            if (EndsSequence(p, end))
                sequence_end = p;
            else
                chunk.groups.Count(p, stop);
        }
        p = stop;
    }
}

class ChunkCounter {
  public:
    ChunkCounter(input::Source& input, int64_t sequence_begin, int64_t size,
                 std::size_t chunk_bytes)
        : input_(input), sequence_begin_(sequence_begin), size_(size), chunk_bytes_(chunk_bytes) {}

    std::size_t ChunkCount() const {
        const int64_t span = size_ - sequence_begin_;
        return static_cast<std::size_t>((span + static_cast<int64_t>(chunk_bytes_) - 1) /
                                        static_cast<int64_t>(chunk_bytes_));
    }

    // Finds chunk `index`'s lines and counts them.
    Chunk Count(std::size_t index, ReadBytes& bytes) const {
        Chunk chunk;
        const int64_t nominal = sequence_begin_ + static_cast<int64_t>(index * chunk_bytes_);
        const int64_t nominal_end =
            std::min<int64_t>(size_, nominal + static_cast<int64_t>(chunk_bytes_));
        // One byte before the chunk tells whether a line begins at its first byte.
        const int64_t first = index == 0 ? nominal : nominal - 1;
        bytes.clear();
        bytes.reserve(chunk_bytes_ + kBlock + 1);  // Room for the last line's usual end.
        if (!ReadAppending(input_, first, static_cast<std::size_t>(nominal_end - first), bytes,
                           chunk.error))
            return chunk;
        if (bytes.size() != static_cast<std::size_t>(nominal_end - first)) {
            chunk.error = "the file ended early";
            return chunk;
        }
        // The last line that begins in the chunk runs on to its line feed, read in steps that
        // start at about a line, since the next chunk reads what lies beyond it again.
        for (std::size_t step = kLineStep; !bytes.empty() && bytes.back() != '\n' &&
                                           first + static_cast<int64_t>(bytes.size()) < size_;
             step = std::min(2 * step, kBlock)) {
            const std::size_t before = bytes.size();
            const int64_t at = first + static_cast<int64_t>(before);
            if (!ReadAppending(input_, at,
                               static_cast<std::size_t>(std::min<int64_t>(step, size_ - at)), bytes,
                               chunk.error))
                return chunk;
            if (bytes.size() == before) break;
            const void* const found =
                std::memchr(bytes.data() + before, '\n', bytes.size() - before);
            if (found)
                bytes.resize(
                    static_cast<std::size_t>(static_cast<const char*>(found) + 1 - bytes.data()));
        }
        const char* lines = bytes.data();
        const char* const end = bytes.data() + bytes.size();
        if (index > 0) {
            const void* const found =
                std::memchr(lines, '\n', static_cast<std::size_t>(nominal_end - first));
            // No line begins here: they all belong to the chunk before.
            if (!found ||
                static_cast<const char*>(found) + 1 - bytes.data() >= nominal_end - first) {
                chunk.begin = chunk.sequence_end = nominal_end;
                return chunk;
            }
            lines = static_cast<const char*>(found) + 1;
        }
        chunk.begin = first + (lines - bytes.data());
        chunk.lines_at = static_cast<std::size_t>(lines - bytes.data());
        const char* sequence_end = end;
        ReadLines(lines, end, chunk, sequence_end);
        chunk.ends_sequence = sequence_end < end;
        chunk.sequence_end = first + (sequence_end - bytes.data());
        return chunk;
    }

    // Counts the sequence lines of a chunk that Count read into `bytes` again, after a line
    // that ended in a position number.
    static void RecountHeld(Chunk& chunk, const ReadBytes& bytes) {
        const char* const lines = bytes.data() + chunk.lines_at;
        chunk.groups = GroupFilter(true);
        CountLines(lines, lines + (chunk.sequence_end - chunk.begin), chunk.groups);
    }

    // Counts the chunk's sequence lines again, after a line that ended in a position number.
    bool Recount(Chunk& chunk, ReadBytes& bytes, std::string& error) const {
        bytes.clear();
        const std::size_t n = static_cast<std::size_t>(chunk.sequence_end - chunk.begin);
        if (!ReadAppending(input_, chunk.begin, n, bytes, error)) return false;
        if (bytes.size() != n) {
            error = "the file ended early";
            return false;
        }
        chunk.groups = GroupFilter(true);
        CountLines(bytes.data(), bytes.data() + bytes.size(), chunk.groups);
        return true;
    }

  private:
    input::Source& input_;
    const int64_t sequence_begin_;
    const int64_t size_;
    const std::size_t chunk_bytes_;
};

}  // namespace

std::optional<SingleGenBankRecord> ReadSingleGenBankRecord(input::Source& input, int64_t begin,
                                                           int64_t size, int threads,
                                                           std::string& error,
                                                           std::size_t chunk_bytes) {
    Header header;
    if (!ReadHeader(input, begin, size, header, error)) return std::nullopt;
    SingleGenBankRecord record;
    record.has_section = header.sequence_begin >= 0;
    if (!record.has_section || header.sequence_begin >= size)
        return header.locus_lines > 1 ? std::nullopt : std::optional(record);
    if (header.locus_lines > 1) return std::nullopt;

    const ChunkCounter counter(input, header.sequence_begin, size,
                               std::max<std::size_t>(chunk_bytes, 1));
    std::vector<Chunk> chunks(counter.ChunkCount());
    ForEachChunkOnThreads<ReadBytes>(chunks.size(), threads, [&](std::size_t i, ReadBytes& bytes) {
        chunks[i] = counter.Count(i, bytes);
        return true;
    });

    int locus_lines = header.locus_lines;
    for (const Chunk& chunk : chunks) {
        if (!chunk.error.empty()) {
            error = chunk.error;
            return std::nullopt;
        }
        locus_lines += chunk.locus_lines;
    }
    if (locus_lines > 1) return std::nullopt;
    // In file order, up to the line "//".
    ReadBytes bytes;
    for (Chunk& chunk : chunks) {
        if (chunk.begin < chunk.sequence_end || chunk.ends_sequence)
            record.chunk_starts.push_back(
                {chunk.begin, record.groups.bases(), record.groups.expects_group()});
        if (chunk.begin < chunk.sequence_end) {
            if (record.groups.expects_group() && !counter.Recount(chunk, bytes, error))
                return std::nullopt;
            record.groups.Add(chunk.groups);
        }
        if (chunk.ends_sequence) break;
    }
    // The starts hold for scans that read lines as these counts do, and for the others as long
    // as no line opened with a number right after a position number.
    if (record.groups.number_opened_line_after_number()) record.chunk_starts.clear();
    return record;
}

struct SingleGenBankChunks::State {
    State(input::Source& input, int64_t begin, int64_t size, int threads, std::size_t chunk_bytes)
        : input(input),
          begin(begin),
          size(size),
          chunk_bytes(std::max<std::size_t>(chunk_bytes, 1)),
          most_buffers(2 * std::size_t{ThreadsFor(threads)} + 2) {}

    // What the threads know of one chunk.
    struct Slot {
        Chunk chunk;
        bool indexed = false;        // `chunk` holds its final counts.
        bool recounted = false;      // Counted again after a line that ended in a number.
        std::size_t buffer = kNone;  // Where its bytes are held, until it is counted.
        SequenceLineStart start;     // Known once every chunk before it is indexed.
    };
    static constexpr std::size_t kNone = SIZE_MAX;

    // Takes the chunks whose starts have become known, in file order: a chunk to hand over
    // becomes ready, any other gives its bytes back; a chunk after a line that ended in a
    // position number is queued to be counted again first. Under `mutex`.
    void Advance() {
        while (known < slots.size() && slots[known].indexed) {
            Slot& slot = slots[known];
            Chunk& chunk = slot.chunk;
            const bool has_lines = !ended && chunk.begin < chunk.sequence_end;
            const bool ends_here = !ended && chunk.ends_sequence;
            if (has_lines && merged.expects_group() && !slot.recounted) {
                slot.indexed = false;
                recounts.push_back(known);
                changed.notify_all();
                return;
            }
            slot.start = {chunk.begin, merged.bases(), merged.expects_group()};
            if (!ended && (has_lines || chunk.ends_sequence)) starts.push_back(slot.start);
            if (has_lines) merged.Add(chunk.groups);
            if (!ended && chunk.ends_sequence) {
                ended = true;
                rest = slot.start;
            }
            locus_lines += chunk.locus_lines;
            if (!chunk.error.empty() && error.empty()) error = chunk.error;
            if (locus_lines > 1 || !error.empty()) stopped = true;
            // The chunks before the one that holds the line "//" are handed over, and that one
            // when it is the last: the reader takes the rest from it itself otherwise.
            const bool last = known + 1 == slots.size();
            if (!stopped && (has_lines || ends_here) && (!ends_here || last)) {
                ready.push_back(known);
                if (ends_here) rest.reset();
            } else {
                Release(slot);
            }
            ++known;
        }
        changed.notify_all();
    }

    void Release(Slot& slot) {
        if (slot.buffer == kNone) return;
        free_buffers.push_back(slot.buffer);
        slot.buffer = kNone;
    }

    input::Source& input;
    const int64_t begin;
    const int64_t size;
    const std::size_t chunk_bytes;
    const std::size_t most_buffers;  // Chunks held at once, read and not yet counted.
    std::optional<ChunkCounter> counter;

    std::mutex mutex;                 // Guards everything below.
    std::condition_variable changed;  // A chunk became ready, a buffer free, or it stopped.
    std::vector<Slot> slots;
    std::size_t next = 0;               // The next chunk to read.
    std::size_t known = 0;              // Chunks whose starts are known.
    std::deque<std::size_t> ready;      // Known, to be handed over.
    std::vector<std::size_t> recounts;  // Read, to be counted again.
    std::vector<std::unique_ptr<ReadBytes>> buffers;
    std::vector<std::size_t> free_buffers;
    GroupFilter merged;  // The chunks up to `known`, up to the line "//".
    bool ended = false;  // A chunk up to `known` holds the line "//".
    std::optional<SequenceLineStart> rest;
    std::vector<SequenceLineStart> starts;
    int locus_lines = 0;
    bool has_section = false;
    bool stopped = false;
    std::string error;
};

SingleGenBankChunks::SingleGenBankChunks(input::Source& input, int64_t begin, int64_t size,
                                         int threads, std::size_t chunk_bytes)
    : state_(std::make_unique<State>(input, begin, size, threads, chunk_bytes)) {}

SingleGenBankChunks::~SingleGenBankChunks() = default;

bool SingleGenBankChunks::Start() {
    State& state = *state_;
    Header header;
    if (!ReadHeader(state.input, state.begin, state.size, header, state.error)) return false;
    state.locus_lines = header.locus_lines;
    state.has_section = header.sequence_begin >= 0;
    if (!state.has_section || header.sequence_begin >= state.size || header.locus_lines > 1)
        return false;
    state.counter.emplace(state.input, header.sequence_begin, state.size, state.chunk_bytes);
    state.slots.resize(state.counter->ChunkCount());
    return true;
}

bool SingleGenBankChunks::Next(Piece& piece) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    // The bytes of the piece handed over before are free again.
    if (piece.held != State::kNone) {
        state.Release(state.slots[piece.held]);
        piece.held = State::kNone;
        state.changed.notify_all();
    }
    for (;;) {
        if (state.stopped) return false;
        if (!state.ready.empty()) {
            const std::size_t index = state.ready.front();
            state.ready.pop_front();
            State::Slot& slot = state.slots[index];
            const ReadBytes& bytes = *state.buffers[slot.buffer];
            piece.bytes = bytes.data() + slot.chunk.lines_at;
            piece.size = bytes.size() - slot.chunk.lines_at;
            piece.index = index;
            piece.start = slot.start;
            piece.held = index;
            return true;
        }
        if (!state.recounts.empty()) {
            // Counted again from the bytes it was read into.
            const std::size_t index = state.recounts.back();
            state.recounts.pop_back();
            State::Slot& slot = state.slots[index];
            const ReadBytes& bytes = *state.buffers[slot.buffer];
            lock.unlock();
            ChunkCounter::RecountHeld(slot.chunk, bytes);
            lock.lock();
            slot.recounted = true;
            slot.indexed = true;
            state.Advance();
            continue;
        }
        if (state.next < state.slots.size() &&
            (!state.free_buffers.empty() || state.buffers.size() < state.most_buffers)) {
            const std::size_t index = state.next++;
            if (state.free_buffers.empty()) {
                state.free_buffers.push_back(state.buffers.size());
                state.buffers.push_back(std::make_unique<ReadBytes>());
            }
            const std::size_t buffer = state.free_buffers.back();
            state.free_buffers.pop_back();
            ReadBytes& bytes = *state.buffers[buffer];
            lock.unlock();
            Chunk chunk = state.counter->Count(index, bytes);
            lock.lock();
            State::Slot& slot = state.slots[index];
            slot.chunk = std::move(chunk);
            slot.buffer = buffer;
            slot.indexed = true;
            state.Advance();
            continue;
        }
        if (state.known == state.slots.size()) return false;
        // Until the chunks being read are known, or a buffer is free.
        state.changed.wait(lock);
    }
}

int64_t SingleGenBankChunks::begin() const { return state_->begin; }

bool SingleGenBankChunks::ReadEveryChunk() const {
    return state_->stopped || state_->known == state_->slots.size();
}

std::optional<SingleGenBankRecord> SingleGenBankChunks::Finish(
    std::string& error, std::optional<SequenceLineStart>& rest) {
    State& state = *state_;
    error = state.error;
    rest.reset();
    if (!error.empty() || state.locus_lines > 1 || state.known < state.slots.size())
        return std::nullopt;
    SingleGenBankRecord record;
    record.has_section = state.has_section;
    record.groups = state.merged;
    record.chunk_starts = state.starts;
    if (record.groups.number_opened_line_after_number()) record.chunk_starts.clear();
    rest = state.rest;
    return record;
}

}  // namespace records
