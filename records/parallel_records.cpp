#include "records/parallel_records.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "records/chunk_segments.h"
#include "records/fastq_lines.h"
#include "records/record_scanner.h"
#include "records/sequence_bytes.h"
#include "records/sequence_filters.h"

namespace records {
namespace {

// Bytes read at a time to find the end of a chunk's last line.
constexpr std::size_t kLineBlock = std::size_t{1} << 16;

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

// What the lines that begin in one chunk hold: first the letters that continue the record
// open before it, then one segment per header line.
struct Chunk {
    std::size_t index = 0;
    std::string bytes;  // What was read; its letters are moved to the front, in order.
    std::vector<Segment> segments;
    bool last = false;  // The input ends within it.
    // GenBank and EMBL: the state its first line was read in, and the state after its last
    // line; whether a line begins in it at all.
    LineState entry, exit;
    // Whether it holds bytes of its own; whether they begin inside a line cut at its start.
    bool has_lines = false;
    bool begins_mid_line = false;
    // FASTA: whether the line it begins inside was read as a header line, and whether it
    // ends inside a header line cut at its end.
    bool in_header_entry = false;
    bool in_header_exit = false;
    std::string error;
    // FASTQ: where its first read begins, -1 when none was found; just after the last line
    // it read; the lines it began from its first read on, and the fault it found there.
    int64_t fastq_begin = -1;
    int64_t fastq_end = -1;
    int64_t fastq_lines = 0;
    std::optional<FastqFault> fault;
};

// Appends [offset, offset + n) of `source` to `out`, fewer at its end; false on a failed read.
bool ReadAppending(input::Source& source, int64_t offset, std::size_t n, std::string& out,
                   std::string& error) {
    const std::size_t old_size = out.size();
    out.resize(old_size + n);
    std::size_t held = 0;
    while (held < n) {
        const std::ptrdiff_t got = source.ReadAt(out.data() + old_size + held, n - held,
                                                 offset + static_cast<int64_t>(held));
        if (got < 0) {
            error = source.Error();
            return false;
        }
        if (got == 0) break;
        held += static_cast<std::size_t>(got);
    }
    out.resize(old_size + held);
    return true;
}

// Whether the byte is a letter of either case: folded to lower case, it lies in a..z.
inline uint8_t LetterBit(char c) {
    return static_cast<uint8_t>((static_cast<uint8_t>(c) | 0x20) - 'a') < 26 ? 1 : 0;
}

// Moves the letters of [p, end) to `out`, which lies at or before p, in order and as they
// are; returns the end of what was moved. Other bytes are stepped over without a branch.
char* MoveLetters(const char* p, const char* const end, char* out) {
    while (end - p >= 8) {
        // Eight letters at once, the bulk of a sequence line.
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (EightLetters(word)) {
            std::memcpy(out, &word, 8);
            out += 8;
        } else {
            for (int i = 0; i < 8; ++i) {
                *out = p[i];
                out += LetterBit(p[i]);
            }
        }
        p += 8;
    }
    for (; p < end; ++p) {
        *out = *p;
        out += LetterBit(*p);
    }
    return out;
}

// Takes the letters of the sequence lines [p, end) into `segment`, moving them to `out`.
void AddSequence(const char* p, const char* end, Segment& segment, char*& out) {
    LetterFilter filter(false);
    filter.Count(p, end);
    char* const moved = MoveLetters(p, end, out);
    segment.letters_size += static_cast<std::size_t>(moved - out);
    out = moved;
    segment.characters += filter.characters();
    segment.bases += filter.bases();
    segment.skipped += filter.skipped();
}

// Whether the format's lines may be cut inside: all but FASTQ, whose reads are held whole.
bool CutsLongLines(Format format) { return format != Format::kFastq; }

// The bytes of a chunk read so far, from `first` in the input on, grown on demand.
class ChunkBytes {
  public:
    ChunkBytes(input::Source& source, int64_t first, std::string& bytes, std::string& error)
        : source_(source), first_(first), bytes_(bytes), error_(error) {}

    // Reads `n` bytes more, fewer at the input's end; false on a failed read.
    bool Grow(std::size_t n) {
        const std::size_t before = bytes_.size();
        if (!ReadAppending(source_, first_ + static_cast<int64_t>(before), n, bytes_, error_))
            return false;
        ended_ = ended_ || bytes_.size() < before + n;
        return true;
    }
    // Holds at least the bytes up to `at` (relative to `first`), or all there are.
    bool HoldUpTo(std::size_t at) {
        while (bytes_.size() < at && !ended_) {
            if (!Grow(std::max(block_, at - bytes_.size()))) return false;
        }
        return true;
    }

    // Where the chunk that nominally begins at `nominal` (relative to `first`, past its first
    // byte) begins: just after the first line feed from nominal - 1 on, or at nominal itself
    // when `cut` is not 0 and no line feed lies in the `cut` bytes from nominal - 1 on, so
    // that a line longer than that is cut at every chunk's nominal start. The same answer
    // for the same nominal start, so each chunk ends where the next begins. Sets `mid_line`
    // when the place lies inside a line; the input's end when no line begins later. Holds
    // kLineStartBytes past a cut, so that a header line cut there still names its record.
    bool Cut(std::size_t nominal, std::size_t cut, std::size_t& place, bool& mid_line) {
        mid_line = false;
        std::size_t at = nominal - 1;
        const std::size_t limit = cut == 0 ? SIZE_MAX : nominal - 1 + cut;
        for (;;) {
            const std::size_t stop = std::min(bytes_.size(), limit);
            if (at < stop) {
                const void* const found = std::memchr(bytes_.data() + at, '\n', stop - at);
                if (found) {
                    place = static_cast<std::size_t>(static_cast<const char*>(found) -
                                                     bytes_.data()) + 1;
                    return true;
                }
                at = stop;
            }
            if (at >= limit) {
                place = nominal;
                if (!HoldUpTo(nominal + kLineStartBytes)) return false;
                mid_line = nominal < bytes_.size();
                return true;
            }
            if (ended_) {
                place = bytes_.size();
                return true;
            }
            if (!Grow(block_)) return false;
            // A little, then more: most lines end soon.
            block_ = std::min(2 * block_, kLineBlock);
        }
    }
    bool ended() const { return ended_; }

  private:
    input::Source& source_;
    const int64_t first_;
    std::string& bytes_;
    std::string& error_;
    std::size_t block_ = 256;
    bool ended_ = false;
};

// Takes the rest of the line at `p`, which a chunk begins inside, when it is a sequence line,
// into `segment`; returns where the next line begins, or `end`.
const char* RestOfCutLine(const char* p, const char* end, bool in_header, Segment& segment,
                          char*& out) {
    const void* const found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* const next = found ? static_cast<const char*>(found) + 1 : end;
    if (!in_header) AddSequence(p, next, segment, out);
    return next;
}

// Whether the bytes [begin, end) of a FASTA chunk end inside a header line: their last line
// is cut at `end` and began with '>', or began before `begin` (`begins_mid_line`) as a header
// line (`in_header`).
bool EndsInHeader(const char* begin, const char* end, bool begins_mid_line, bool in_header) {
    if (begin == end || end[-1] == '\n') return false;
    const void* const last = ::memrchr(begin, '\n', static_cast<std::size_t>(end - begin));
    if (!last) return begins_mid_line ? in_header : *begin == '>';
    return static_cast<const char*>(last)[1] == '>';
}

// The state a chunk's first line is read in before the chunks before it are known: the
// file's start for the first, else the usual, inside a record's sequence lines; inside a base
// group of one when the chunk begins inside a cut line (`mid_line`).
LineState GuessedEntry(Format format, std::size_t index, bool mid_line) {
    LineState state = index == 0 ? FileStartState(format) : LineState{};
    state.in_line = state.in_sequence_line = mid_line;
    state.in_group = mid_line && format == Format::kGenBank;
    return state;
}

// Reads chunk `index` and finds its lines, the first of them read in `entry` (null: in the
// state guessed for it), or, for FASTA, when the chunk begins inside a cut line, that line's
// rest read as a header's when `in_header`.
Chunk ReadChunk(input::Source& source, Format format, std::size_t chunk_bytes,
                std::size_t line_cut_bytes, std::size_t index, const LineState* entry,
                bool in_header, std::string buffer) {
    Chunk chunk;
    chunk.index = index;
    chunk.entry = chunk.exit = entry ? *entry : GuessedEntry(format, index, false);
    chunk.in_header_entry = in_header;
    chunk.bytes = std::move(buffer);
    std::string& bytes = chunk.bytes;
    chunk.segments.emplace_back();
    const int64_t nominal = static_cast<int64_t>(index * chunk_bytes);
    // One byte before the chunk tells whether a line begins at its first byte.
    const int64_t first = index == 0 ? 0 : nominal - 1;
    const std::size_t own_begin = static_cast<std::size_t>(nominal - first);
    const std::size_t wanted = own_begin + chunk_bytes;
    bytes.clear();
    ChunkBytes held(source, first, bytes, chunk.error);
    if (!held.Grow(wanted)) return chunk;
    const std::size_t cut = CutsLongLines(format) ? line_cut_bytes : 0;
    chunk.last = held.ended() && bytes.size() < wanted;
    std::size_t begin = 0, end = bytes.size();
    bool begins_mid_line = false, ends_mid_line = false;
    if (index > 0 && !held.Cut(own_begin, cut, begin, begins_mid_line)) return chunk;
    if (!chunk.last && !held.Cut(wanted, cut, end, ends_mid_line)) return chunk;
    if (chunk.last) end = bytes.size();
    // No byte of its own: the line that holds it belongs to the chunk before.
    if (begin >= end) return chunk;
    chunk.has_lines = true;
    chunk.begins_mid_line = begins_mid_line;
    if (!entry) chunk.entry = chunk.exit = GuessedEntry(format, index, begins_mid_line);
    const char* p = bytes.data() + begin;
    const char* const stop = bytes.data() + end;
    // Names are read from the bytes held, which run on past a cut.
    const char* const held_end = bytes.data() + bytes.size();
    char* out = bytes.data();
    if (format == Format::kBare) {
        AddSequence(p, stop, chunk.segments.back(), out);
        return chunk;
    }
    if (format != Format::kFasta) {
        std::size_t moved = 0;
        SplitLines(format, bytes.data(), begin, end, bytes.size(), moved, chunk.exit,
                   chunk.segments);
        return chunk;
    }
    chunk.in_header_exit = ends_mid_line && EndsInHeader(p, stop, begins_mid_line, in_header);
    if (begins_mid_line) p = RestOfCutLine(p, stop, in_header, chunk.segments.back(), out);
    // FASTA: a line that begins with '>' opens a record; every other line is sequence.
    while (p < stop) {
        const char* header = p;
        if (*p != '>') {
            header = stop;
            for (const char* q = p; q < stop;) {
                const void* const found = std::memchr(q, '>', static_cast<std::size_t>(stop - q));
                if (!found) break;
                const char* const at = static_cast<const char*>(found);
                if (at[-1] == '\n') {
                    header = at;
                    break;
                }
                q = at + 1;
            }
            AddSequence(p, header, chunk.segments.back(), out);
            if (header == stop) break;
        }
        const std::string_view line = LineStart(header, held_end);
        Segment& opened = chunk.segments.emplace_back();
        opened.opens = true;
        opened.letters_begin = static_cast<std::size_t>(out - bytes.data());
        opened.name = std::string(FirstToken(line.substr(1)));
        const void* const next = std::memchr(header, '\n', static_cast<std::size_t>(stop - header));
        p = next ? static_cast<const char*>(next) + 1 : stop;
    }
    return chunk;
}

// The first line of the bytes [p, own_end) that looks like the start of a FASTQ read: it begins
// with '@' and the next line does not (a quality line that begins with '@' is followed by the
// next read's '@' line in the usual layout of four lines a read). `end`: where the bytes held
// end. Returns its place, or `end` when none does.
std::size_t GuessedReadStart(const std::string& bytes, std::size_t p, std::size_t own_end,
                             std::size_t end) {
    while (p < own_end) {
        const void* const found = std::memchr(bytes.data() + p, '\n', end - p);
        if (!found) return end;
        const std::size_t next =
            static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1;
        if (bytes[p] == '@' && next < end && bytes[next] != '@') return p;
        p = next;
    }
    return end;
}

// A FASTQ read being read: where its sequence and quality lines lie in the chunk's bytes.
struct ReadPlace {
    std::size_t sequence_begin = 0, sequence_end = 0;
    std::size_t quality_begin = 0, quality_end = 0;
};

// Reads FASTQ chunk `index`: the reads whose '@' line begins in it, each to its end, from
// `start` when it is known (-1: from the first line that looks like a read's start).
Chunk ReadFastqChunk(input::Source& source, std::size_t chunk_bytes, std::size_t index,
                     int64_t start, int min_quality, std::string buffer) {
    Chunk chunk;
    chunk.index = index;
    chunk.bytes = std::move(buffer);
    std::string& bytes = chunk.bytes;
    bytes.clear();
    chunk.segments.emplace_back();  // Reads run on to their end: none continues into a chunk.
    const int64_t nominal = static_cast<int64_t>(index * chunk_bytes);
    const int64_t nominal_end = nominal + static_cast<int64_t>(chunk_bytes);
    if (start >= nominal_end) {
        // The reads before run on past this chunk: it holds none of its own.
        chunk.fastq_begin = chunk.fastq_end = start;
        return chunk;
    }
    // One byte before the chunk tells whether a line begins at its first byte.
    const int64_t first = start >= 0 ? start : index == 0 ? 0 : nominal - 1;
    const std::size_t wanted = static_cast<std::size_t>(nominal_end - first);
    if (!ReadAppending(source, first, wanted, bytes, chunk.error)) return chunk;
    if (bytes.size() < wanted) chunk.last = true;
    bool ended = chunk.last;  // Every byte of the input is held.
    // Bytes read at a time past the chunk: a little, then more, as reads are mostly short.
    std::size_t block = 256;
    // Makes a whole line available from `at`; false on a failed read.
    auto whole_line = [&](std::size_t at, std::size_t& line_end) {
        for (;;) {
            const void* const found = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
            if (found) {
                line_end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
                return true;
            }
            if (ended) {
                line_end = bytes.size();
                return true;
            }
            const std::size_t before = bytes.size();
            if (!ReadAppending(source, first + static_cast<int64_t>(before), block, bytes,
                               chunk.error))
                return false;
            if (bytes.size() < before + block) ended = true;
            block = std::min(2 * block, kLineBlock);
        }
    };
    const std::size_t own_end = static_cast<std::size_t>(nominal_end - first);
    std::size_t at = 0;
    if (start < 0) {
        if (index > 0) {
            const void* const found =
                std::memchr(bytes.data(), '\n', std::min(own_end, bytes.size()));
            if (!found) return chunk;  // No line begins here.
            at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1;
        }
        at = GuessedReadStart(bytes, at, std::min(own_end, bytes.size()), bytes.size());
        if (at == bytes.size()) return chunk;
    }
    chunk.has_lines = true;
    chunk.fastq_begin = first + static_cast<int64_t>(at);
    FastqRules rules;
    ReadPlace read;
    std::string name;
    std::size_t out = 0;  // Where the letters moved to the front end.
    while (true) {
        if (rules.between() && at >= own_end) break;  // The next read is the next chunk's.
        if (at >= bytes.size() && ended) {
            rules.Finish();
            break;
        }
        std::size_t line_end = 0;
        if (!whole_line(at, line_end)) return chunk;
        if (at == line_end && line_end == bytes.size()) {  // The input ends here.
            rules.Finish();
            break;
        }
        std::size_t length = line_end - at;
        if (length > 0 && bytes[line_end - 1] == '\r') --length;
        const std::size_t next = std::min(line_end + 1, bytes.size());
        const FastqLine kind =
            rules.Begin(LineStart(bytes.data() + at, bytes.data() + at + length));
        const bool complete = rules.End(static_cast<int64_t>(length));
        if (rules.fault()) break;
        switch (kind) {
            case FastqLine::kHeader:
                name.assign(rules.name());
                read = ReadPlace{next, next, next, next};
                break;
            case FastqLine::kSequence:
                read.sequence_end = next;
                break;
            case FastqLine::kPlus:
                read.quality_begin = read.quality_end = next;
                break;
            case FastqLine::kQuality:
                read.quality_end = next;
                break;
            case FastqLine::kBlank:
                break;
        }
        if (complete) {
            char* const data = bytes.data();
            if (min_quality > 0)
                MaskLowQuality(data + read.sequence_begin, data + read.sequence_end,
                               data + read.quality_begin, data + read.quality_end, min_quality);
            Segment& opened = chunk.segments.emplace_back();
            opened.opens = true;
            opened.name = name;
            opened.letters_begin = out;
            char* moved = data + out;
            AddSequence(data + read.sequence_begin, data + read.sequence_end, opened, moved);
            out = static_cast<std::size_t>(moved - data);
        }
        at = next;
    }
    chunk.fault = rules.fault();
    chunk.fastq_end = first + static_cast<int64_t>(at);
    chunk.fastq_lines = rules.lines();
    return chunk;
}

// Chunks read by a pool of threads, taken in file order; at most `window` are held at once.
class ChunkQueue {
  public:
    ChunkQueue(input::Source& source, Format format, std::size_t chunk_bytes,
               std::size_t line_cut_bytes, int min_quality, int threads)
        : source_(source),
          format_(format),
          chunk_bytes_(chunk_bytes),
          line_cut_bytes_(line_cut_bytes),
          min_quality_(min_quality),
          window_(static_cast<std::size_t>(threads) + 2),
          slots_(window_) {
        try {
            for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads only take longer; with none, Take reads on the calling thread.
        }
    }
    ~ChunkQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    // The next chunk in file order. Without threads of its own the queue reads it here, from
    // what the chunks before left: `state` (GenBank, EMBL), `in_header` (FASTA) or
    // `reads_end` (FASTQ).
    Chunk Take(const LineState& state, bool in_header, int64_t reads_end) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (workers_.empty()) {
            const std::size_t index = taken_++;
            std::string buffer = Spare();
            lock.unlock();
            if (format_ == Format::kFastq)
                return ReadFastqChunk(source_, chunk_bytes_, index, reads_end, min_quality_,
                                      std::move(buffer));
            return ReadChunk(source_, format_, chunk_bytes_, line_cut_bytes_, index, &state,
                             in_header, std::move(buffer));
        }
        std::optional<Chunk>& slot = slots_[taken_ % window_];
        ready_.wait(lock, [&] { return slot.has_value(); });
        Chunk chunk = std::move(*slot);
        slot.reset();
        ++taken_;
        if (chunk.last || !chunk.error.empty()) stopped_ = true;
        lock.unlock();
        room_.notify_one();  // One slot is free.
        return chunk;
    }

    // Gives back the bytes of a chunk that was taken, to be read into again.
    void Recycle(std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(bytes));
    }

  private:
    // Reads chunk `index` from a guessed state.
    Chunk Read(std::size_t index, std::string buffer) {
        if (format_ == Format::kFastq)
            return ReadFastqChunk(source_, chunk_bytes_, index, index == 0 ? 0 : -1, min_quality_,
                                  std::move(buffer));
        return ReadChunk(source_, format_, chunk_bytes_, line_cut_bytes_, index, nullptr, false,
                         std::move(buffer));
    }

    // A buffer read into before, while there is one: its pages are already mapped. Called
    // with the mutex held.
    std::string Spare() {
        if (spare_.empty()) return {};
        std::string bytes = std::move(spare_.back());
        spare_.pop_back();
        return bytes;
    }

    void Work() {
        for (;;) {
            std::size_t index;
            std::string buffer;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                room_.wait(lock, [&] { return stopped_ || claimed_ < taken_ + window_; });
                if (stopped_) return;
                index = claimed_++;
                buffer = Spare();
            }
            Chunk chunk = Read(index, std::move(buffer));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // No chunk after the input's end is wanted.
                if (chunk.last || !chunk.error.empty()) stopped_ = true;
                slots_[index % window_] = std::move(chunk);
            }
            ready_.notify_one();  // Only the taker waits for chunks.
        }
    }

    input::Source& source_;
    const Format format_;
    const std::size_t chunk_bytes_;
    const std::size_t line_cut_bytes_;
    const int min_quality_;
    const std::size_t window_;
    std::mutex mutex_;
    std::condition_variable ready_;  // A chunk was read.
    std::condition_variable room_;   // A chunk was taken, or reading stops.
    std::vector<std::optional<Chunk>> slots_;
    std::vector<std::string> spare_;
    std::size_t claimed_ = 0;  // Chunks handed to a worker.
    std::size_t taken_ = 0;    // Chunks taken in file order.
    bool stopped_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

void ReadRecordsOnThreads(input::Source& source, Format format, const std::string& first_name,
                          SequenceSink& sink, int threads, const ReadOptions& options,
                          ReadReport& report) {
    report.format = format;
    const std::string default_name = BaseName(source.Name());
    RecordReport record;
    bool open = false;
    bool begun = false;
    bool has_section = true;
    auto close = [&] {
        if (!open) return;
        if (begun) sink.EndRecord();
        record.problem = RecordProblem(format, has_section, record.characters);
        if (format == Format::kBare)
            report.bare_other_characters = record.skipped.other_characters > 0;
        KeepRecord(report, options, std::move(record));
        record = RecordReport();
        open = begun = false;
    };
    auto open_record = [&](const std::string& name) {
        record.info.index = static_cast<int>(report.record_count) + 1;
        record.info.name = name.empty() ? default_name : name;
        open = true;
    };
    // A bare or GenBank file's first record begins with its first byte.
    if (format == Format::kBare || format == Format::kGenBank) open_record(first_name);
    const std::size_t chunk_bytes = std::max<std::size_t>(options.chunk_bytes, 1);
    // On one thread the chunks are read here, each from where the one before ends.
    const std::size_t line_cut_bytes = std::max<std::size_t>(options.line_cut_bytes, 1);
    ChunkQueue queue(source, format, chunk_bytes, line_cut_bytes, options.min_quality,
                     threads > 1 ? threads : 0);
    // Only GenBank and EMBL lines are read in a state that the lines before decide.
    const bool by_lines = format == Format::kGenBank || format == Format::kEmbl;
    LineState state = FileStartState(format);
    // FASTA: whether the chunks so far end inside a header line cut at their end.
    bool in_header = false;
    // FASTQ: where the reads so far end, and the lines before there.
    int64_t reads_end = 0;
    int64_t lines_before = 0;
    for (;;) {
        Chunk chunk = queue.Take(state, in_header, reads_end);
        const bool other_state = by_lines ? !(chunk.entry == state)
                                          : chunk.begins_mid_line &&
                                                chunk.in_header_entry != in_header;
        if (chunk.error.empty() && chunk.has_lines && other_state) {
            // Its lines were read in another state than the chunks before end in: again.
            chunk = ReadChunk(source, format, chunk_bytes, line_cut_bytes, chunk.index, &state,
                              in_header, {});
        }
        if (format == Format::kFastq && chunk.error.empty() && chunk.fastq_begin != reads_end) {
            // Its first read was guessed elsewhere than the reads before end: again. Whether
            // the input ends in it was known from its bytes.
            const bool last = chunk.last;
            chunk = ReadFastqChunk(source, chunk_bytes, chunk.index, reads_end, options.min_quality,
                                   {});
            chunk.last = chunk.last || last;
        }
        if (!chunk.error.empty()) {
            report.error = chunk.error;
            return;
        }
        // FASTQ: the reads before, where the chunk's reads are numbered from.
        const int64_t reads_before = report.record_count + (open ? 1 : 0);
        if (format == Format::kFastq && chunk.fastq_end >= 0 && !chunk.fault) {
            reads_end = chunk.fastq_end;
            lines_before += chunk.fastq_lines;
        }
        if (chunk.has_lines) {
            state = chunk.exit;
            in_header = chunk.in_header_exit;
        }
        // A chunk in which no line begins holds nothing.
        if (!chunk.has_lines) chunk.segments.clear();
        for (Segment& segment : chunk.segments) {
            if (segment.opens) {
                close();
                open_record(segment.name);
            }
            if (!open) continue;  // Only the empty start before the first header.
            if (!segment.later_name.empty()) record.info.name = segment.later_name;
            has_section = segment.has_section;
            record.characters += segment.characters;
            record.bases += segment.bases;
            record.skipped += segment.skipped;
            if (segment.letters_size == 0) continue;
            if (!begun) sink.BeginRecord(record.info);
            begun = true;
            sink.Characters(chunk.bytes.data() + segment.letters_begin, segment.letters_size);
        }
        if (chunk.fault) {
            // The reads before the fault stand as far as they go, as when read in order.
            close();
            report.error = FastqFaultMessage(*chunk.fault, reads_before, lines_before);
            report.malformed = true;
            return;
        }
        if (chunk.last) break;
        queue.Recycle(std::move(chunk.bytes));
    }
    close();
}

}  // namespace records
