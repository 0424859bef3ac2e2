#include "records/single_letter_record.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "records/chunk_threads.h"
#include "records/read_buffer.h"
#include "records/sequence_bytes.h"

namespace records {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;

// Reads [offset, offset + n) of `input` into `out`, fewer at the input's end; false with
// `error` set when a read failed.
bool ReadInto(input::Source& input, int64_t offset, std::size_t n, ReadBuffer& out,
              std::string& error) {
    out.Clear();
    return out.Append(input, offset, n, error);
}

// Whether the EMBL line at `line` ends the sequence lines, as the record scanner decides it:
// its code is ID or "//". `end` is the end of the bytes at hand, which reach two bytes past
// the line's first byte unless the input ends first.
bool EndsEmblSequence(const char* line, const char* end) {
    if (end - line < 2) return false;
    if (!(line[0] == 'I' && line[1] == 'D') && !(line[0] == '/' && line[1] == '/')) return false;
    return end - line == 2 || IsSpace(line[2]);
}

// One chunk of the sequence lines: the bytes [nominal, nominal + chunk bytes), counted up to
// the first line that ends the sequence lines.
struct Chunk {
    std::optional<LetterIndexBuilder> counted;
    int64_t sequence_end = -1;  // That line's offset, when one begins in the chunk.
    std::string error;
};

class ChunkCounter {
  public:
    ChunkCounter(input::Source& input, Format format, int64_t sequence_begin, int64_t size,
                 std::size_t chunk_bytes, int64_t stride)
        : input_(input),
          format_(format),
          sequence_begin_(sequence_begin),
          size_(size),
          chunk_bytes_(static_cast<int64_t>(chunk_bytes)),
          stride_(stride) {}

    std::size_t ChunkCount() const {
        return static_cast<std::size_t>((size_ - sequence_begin_ + chunk_bytes_ - 1) /
                                        chunk_bytes_);
    }

    Chunk Count(std::size_t index, ReadBuffer& bytes) const {
        Chunk chunk;
        const int64_t begin = sequence_begin_ + static_cast<int64_t>(index) * chunk_bytes_;
        const int64_t end = std::min(size_, begin + chunk_bytes_);
        // One byte before the chunk tells whether a line begins at its first byte; two after
        // it show the start of a line that begins at its last byte.
        const int64_t first = index == 0 ? begin : begin - 1;
        const int64_t last = std::min(size_, end + 2);
        if (!ReadInto(input_, first, static_cast<std::size_t>(last - first), bytes, chunk.error))
            return chunk;
        if (bytes.size() != static_cast<std::size_t>(last - first)) {
            chunk.error = "the file ended early";
            return chunk;
        }
        const char* const data = bytes.data();
        const char* const chunk_begin = data + (begin - first);
        const char* const chunk_end = data + (end - first);
        const char* const bytes_end = data + bytes.size();
        const char* const stop = FirstEndingLine(data, chunk_begin, chunk_end, bytes_end);
        if (stop < chunk_end) chunk.sequence_end = first + (stop - data);
        chunk.counted.emplace(stride_, format_ == Format::kEmbl, begin, false);
        chunk.counted->Add(chunk_begin, stop, begin);
        return chunk;
    }

  private:
    // The first line that begins in [chunk_begin, chunk_end) and ends the sequence lines, or
    // chunk_end. The bytes read run from `data` to `bytes_end`; a byte before chunk_begin is
    // among them unless the chunk is the first, whose first line is a sequence line.
    const char* FirstEndingLine(const char* const data, const char* const chunk_begin,
                                const char* const chunk_end, const char* const bytes_end) const {
        if (format_ == Format::kFasta) {
            // A '>' that begins a line.
            for (const char* p = chunk_begin; p < chunk_end;) {
                const void* const found =
                    std::memchr(p, '>', static_cast<std::size_t>(chunk_end - p));
                if (!found) break;
                const char* const at = static_cast<const char*>(found);
                if (at > data && at[-1] == '\n') return at;
                p = at + 1;
            }
        } else if (format_ == Format::kEmbl) {
            // Each line feed from the byte before the chunk on begins a line.
            for (const char* p = data; p < chunk_end;) {
                const void* const found =
                    std::memchr(p, '\n', static_cast<std::size_t>(chunk_end - p));
                if (!found) break;
                const char* const line = static_cast<const char*>(found) + 1;
                if (line >= chunk_end) break;
                if (line >= chunk_begin && EndsEmblSequence(line, bytes_end)) return line;
                p = line;
            }
        }
        return chunk_end;
    }

    input::Source& input_;
    const Format format_;
    const int64_t sequence_begin_;
    const int64_t size_;
    const int64_t chunk_bytes_;
    const int64_t stride_;
};

// Whether every byte of `input` from `offset` to `size` is a blank or a line end.
bool OnlySpaceFrom(input::Source& input, int64_t offset, int64_t size, std::string& error) {
    ReadBuffer bytes;
    while (offset < size) {
        if (!ReadInto(input, offset,
                      static_cast<std::size_t>(std::min<int64_t>(kBlock, size - offset)), bytes,
                      error))
            return false;
        if (bytes.empty()) return true;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (!IsSpace(bytes.data()[i])) return false;
        offset += static_cast<int64_t>(bytes.size());
    }
    return true;
}

// Offset just after the line that begins at `offset`.
int64_t LineEnd(input::Source& input, int64_t offset, int64_t size, std::string& error) {
    ReadBuffer bytes;
    while (offset < size) {
        if (!ReadInto(input, offset,
                      static_cast<std::size_t>(std::min<int64_t>(kBlock, size - offset)), bytes,
                      error))
            return size;
        if (bytes.empty()) break;
        const void* const found = std::memchr(bytes.data(), '\n', bytes.size());
        if (found) return offset + (static_cast<const char*>(found) - bytes.data()) + 1;
        offset += static_cast<int64_t>(bytes.size());
    }
    return size;
}

}  // namespace

std::optional<SingleLetterRecord> ReadSingleLetterRecord(input::Source& input, Format format,
                                                         int64_t sequence_begin, int64_t size,
                                                         int threads, std::string& error,
                                                         std::size_t chunk_bytes, int64_t stride) {
    const ChunkCounter counter(input, format, sequence_begin, size,
                               std::max<std::size_t>(chunk_bytes, 1), stride);
    std::vector<Chunk> chunks(counter.ChunkCount());
    // The first chunk in which a line ends the sequence lines: later ones are not wanted.
    std::atomic<std::size_t> last_wanted{chunks.size()};
    ForEachChunkOnThreads<ReadBuffer>(
        chunks.size(), threads, [&](std::size_t i, ReadBuffer& bytes) {
            if (i > last_wanted.load()) return false;
            chunks[i] = counter.Count(i, bytes);
            if (chunks[i].sequence_end >= 0 || !chunks[i].error.empty()) {
                std::size_t wanted = last_wanted.load();
                while (i < wanted && !last_wanted.compare_exchange_weak(wanted, i)) {
                }
            }
            return true;
        });

    // In file order, up to the line that ends the sequence lines.
    LetterIndexBuilder all(stride, format == Format::kEmbl, sequence_begin, true);
    int64_t sequence_end = size;
    for (const Chunk& chunk : chunks) {
        if (!chunk.error.empty()) {
            error = chunk.error;
            return std::nullopt;
        }
        all.Append(*chunk.counted);
        if (chunk.sequence_end >= 0) {
            sequence_end = chunk.sequence_end;
            break;
        }
    }
    if (sequence_end < size) {
        // A '>' or ID line opens a further record; after "//" only blanks may follow.
        if (format != Format::kEmbl) return std::nullopt;
        ReadBuffer code;
        if (!ReadInto(input, sequence_end, 1, code, error) || code.empty() || code.data()[0] != '/')
            return std::nullopt;
        const int64_t after = LineEnd(input, sequence_end, size, error);
        if (!error.empty() || !OnlySpaceFrom(input, after, size, error)) return std::nullopt;
    }
    SingleLetterRecord record;
    record.counts = all.counts();
    record.index = all.Finish();
    return record;
}

}  // namespace records
