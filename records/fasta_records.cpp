#include "records/fasta_records.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "records/chunk_threads.h"
#include "records/format.h"
#include "records/read_buffer.h"
#include "records/record_scanner.h"

namespace records {
namespace {

// Bytes read at a time to find the end of a chunk's last line.
constexpr std::size_t kLineBlock = std::size_t{1} << 16;
// A stretch runs over at most this many chunks per thread (at least kStretchBytes of them,
// whatever the chunks), and its threads stop taking chunks once the chunks taken have opened
// kStretchRecords records: a file of few long records is indexed in one go, with one start of
// the threads, while the records held at once stay few.
constexpr std::size_t kMostChunksPerThread = 64;
constexpr std::size_t kStretchBytes = std::size_t{1} << 16;
constexpr std::size_t kStretchRecords = std::size_t{1} << 16;

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

// A record that begins in a chunk: its name, and the letters of its lines in the chunk.
struct Opening {
    std::string name;
    LetterIndexBuilder letters;
};

// What the lines that begin in one chunk hold: the letters that continue the record open
// before it, then each record that begins in it.
struct Chunk {
    std::optional<LetterIndexBuilder> continued;
    std::vector<Opening> openings;
    std::string error;
};

Chunk ReadChunk(input::Source& input, int64_t size, std::size_t chunk_bytes, int64_t stride,
                std::size_t index, ReadBuffer& bytes) {
    Chunk chunk;
    const int64_t nominal = static_cast<int64_t>(index * chunk_bytes);
    const int64_t nominal_end = std::min(size, nominal + static_cast<int64_t>(chunk_bytes));
    // One byte before the chunk tells whether a line begins at its first byte.
    const int64_t first = index == 0 ? 0 : nominal - 1;
    bytes.Clear();
    // Room for the run-on of the last line too, as long as lines mostly are.
    bytes.Reserve(static_cast<std::size_t>(nominal_end - first) + 2 * kLineBlock);
    if (!bytes.Append(input, first, static_cast<std::size_t>(nominal_end - first), chunk.error))
        return chunk;
    if (bytes.size() != static_cast<std::size_t>(nominal_end - first)) {
        chunk.error = "the file ended early";
        return chunk;
    }
    // Where the first line that begins in the chunk starts. When none does, the chunk lies
    // within a line of the chunk before, and nothing more is read: a chunk inside a long line
    // never reads on to that line's end.
    std::size_t begin = 0;
    if (index > 0) {
        const std::size_t limit = static_cast<std::size_t>(nominal_end - first);
        const void* const found = std::memchr(bytes.data(), '\n', limit);
        if (!found) return chunk;
        begin = static_cast<std::size_t>(static_cast<const char*>(found) + 1 - bytes.data());
        if (begin >= limit) return chunk;
    }
    // The last line that begins in the chunk runs on to its line feed: read a little at a
    // time, then more, as lines are mostly short.
    for (std::size_t block = 256; !bytes.empty() && bytes.back() != '\n' &&
                                  first + static_cast<int64_t>(bytes.size()) < size;
         block = std::min(2 * block, kLineBlock)) {
        const std::size_t before = bytes.size();
        const int64_t at = first + static_cast<int64_t>(before);
        if (!bytes.Append(input, at, static_cast<std::size_t>(std::min<int64_t>(block, size - at)),
                          chunk.error))
            return chunk;
        if (bytes.size() == before) break;
        const void* const found = std::memchr(bytes.data() + before, '\n', bytes.size() - before);
        if (found)
            bytes.Truncate(
                static_cast<std::size_t>(static_cast<const char*>(found) + 1 - bytes.data()));
    }
    const char* const data = bytes.data();
    const char* const end = data + bytes.size();
    const char* p = data + begin;
    auto offset = [&](const char* q) { return first + (q - data); };
    chunk.continued.emplace(stride, false, offset(p), false);
    LetterIndexBuilder* letters = &*chunk.continued;
    while (p < end) {
        // The next line that begins with '>'.
        const char* header = end;
        for (const char* q = p; q < end;) {
            const void* const found = std::memchr(q, '>', static_cast<std::size_t>(end - q));
            if (!found) break;
            const char* const at = static_cast<const char*>(found);
            if (at == p || at[-1] == '\n') {
                header = at;
                break;
            }
            q = at + 1;
        }
        letters->Add(p, header, offset(p));
        if (header == end) break;
        const std::string_view line = LineStart(header, end);
        const void* const next = std::memchr(header, '\n', static_cast<std::size_t>(end - header));
        p = next ? static_cast<const char*>(next) + 1 : end;
        chunk.openings.push_back(Opening{std::string(FirstToken(line.substr(1))),
                                         LetterIndexBuilder(stride, false, offset(p), true)});
        letters = &chunk.openings.back().letters;
    }
    return chunk;
}

}  // namespace

struct FastaRecords::Open {
    std::string name;
    LetterIndexBuilder letters;
};

FastaRecords::FastaRecords(input::Source& input, int threads, std::size_t chunk_bytes,
                           int64_t stride)
    : input_(input),
      threads_(static_cast<int>(ThreadsFor(threads))),
      chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)),
      stride_(stride),
      size_(std::max<int64_t>(input.Identity().size, 0)),
      default_name_(BaseName(input.Name())),
      chunk_count_(static_cast<std::size_t>((size_ + static_cast<int64_t>(chunk_bytes_) - 1) /
                                            static_cast<int64_t>(chunk_bytes_))) {}

FastaRecords::~FastaRecords() = default;

bool FastaRecords::Next(IndexedRecord& record) {
    while (ready_.empty() && error_.empty() && (next_chunk_ < chunk_count_ || open_))
        IndexStretch();
    if (ready_.empty()) return false;
    record = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

void FastaRecords::IndexStretch() {
    const std::size_t begin = next_chunk_;
    const std::size_t most = std::max(kMostChunksPerThread * static_cast<std::size_t>(threads_),
                                      kStretchBytes / chunk_bytes_);
    std::vector<Chunk> chunks(std::min(chunk_count_ - begin, most));
    // Chunks are taken in order, and each one taken is read, so those read are the first
    // `taken` of the stretch.
    std::atomic<std::size_t> taken{0};
    std::atomic<std::size_t> openings{0};
    ForEachChunkOnThreads<ReadBuffer>(
        chunks.size(), threads_, [&](std::size_t i, ReadBuffer& bytes) {
            chunks[i] = ReadChunk(input_, size_, chunk_bytes_, stride_, begin + i, bytes);
            std::size_t end = taken.load();
            while (end < i + 1 && !taken.compare_exchange_weak(end, i + 1)) {
            }
            return chunks[i].error.empty() &&
                   openings.fetch_add(chunks[i].openings.size()) + chunks[i].openings.size() <
                       kStretchRecords;
        });
    chunks.resize(taken.load());
    next_chunk_ = begin + chunks.size();

    auto close = [&] {
        IndexedRecord& record = ready_.emplace_back();
        record.info.index = ++records_;
        record.info.name = open_->name.empty() ? default_name_ : open_->name;
        record.counts = open_->letters.counts();
        record.index = open_->letters.Finish();
        open_.reset();
    };
    for (Chunk& chunk : chunks) {
        if (!chunk.error.empty()) {
            error_ = chunk.error;
            return;
        }
        if (!chunk.continued) continue;  // No line begins in it.
        if (open_) open_->letters.Append(*chunk.continued);
        for (Opening& opening : chunk.openings) {
            if (open_) close();
            open_ = std::make_unique<Open>(Open{std::move(opening.name), opening.letters});
        }
    }
    if (next_chunk_ == chunk_count_ && open_) close();
}

}  // namespace records
