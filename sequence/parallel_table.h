// Counts the words of the word table on any number of threads, one included, with exactly the
// counts of one scan: the sequence section is cut into chunks just after a blank (ChunkFeed:
// each thread reads its own chunks of a seekable input, a pipe is cut in order), where only
// one thing of the reader's state is open, whether the next token must be a group (the token before
// was a position number). A chunk whose predecessor is counted already knows its entry state and
// its tiling phase (the bases of the word it starts inside) and is counted in one pass, as every
// chunk is on one thread; any other is first tallied for both answers, which gives it its true
// entry state and phase once the chunks before it are known. The words that span chunk ends
// are put together in file order. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/byte_stream.h"

namespace parallel_table {

// Bytes of a chunk: small enough that a thread's chunk stays in its cache from one pass over
// it to the next.
inline constexpr std::size_t kDefaultChunkBytes = std::size_t{1} << 20;

struct Counts {
    std::array<int64_t, 4096> words{};  // By word code.
    bool any_group = false;             // Some base group was read.
    bool number_read = false;           // Some position number was read,
    int64_t last_number = 0;            // the last of them.
};

// Counts the words of `length` bases from the current position of `stream` (the start of
// the sequence section, the reader in its first state) to the end of its input, on
// `threads` threads; on one, the chunks are counted in file order. A failed read shows in
// stream.ReadFailed().
void Count(ByteStream& stream, unsigned length, int threads, std::size_t chunk_bytes,
           Counts& counts);

// A line start of the sequence section whose state is known from a reading before this one:
// the bases of the groups before it and whether its first token must be a group.
struct KnownStart {
    int64_t offset = 0;  // In the stream's input.
    int64_t bases_before = 0;
    bool expects_group = false;
};

// Counts as Count does, in chunks that run from each known start to the next (the last to
// the end of the input), which `starts` gives in file order, the first at the current
// position of `stream`: no chunk waits for another to be tallied. False, before anything is
// read, when a chunk would be longer than `most_chunk_bytes` (the input must be seekable).
bool CountFromStarts(ByteStream& stream, unsigned length, int threads,
                     const std::vector<KnownStart>& starts, std::size_t most_chunk_bytes,
                     Counts& counts);

// Chunks of the sequence section read and handed over by another reading of the same input,
// to several threads at once, each with its known start: a table counts each chunk as it
// comes, without reading the input itself.
class KnownChunks {
  public:
    struct Piece {
        const char* bytes = nullptr;  // Valid until the thread's next call of Next.
        std::size_t size = 0;
        std::size_t index = 0;  // In file order.
        KnownStart start;
        // What the supplier keeps for the thread's piece: a thread hands the same piece
        // back to Next.
        std::size_t held = SIZE_MAX;
    };
    // What the reading found, once every thread is done with it.
    struct Outcome {
        // The reading found that the input is not what the chunks were read as (it holds
        // several records, or a read failed): the pieces' result is not wanted at all.
        bool abandoned = false;
        bool held = false;          // Every piece and its start are the input's.
        int64_t section_begin = 0;  // Where the first piece begins.
        bool has_rest = false;      // The section goes on past the last piece, from `rest`.
        KnownStart rest;
    };

    virtual ~KnownChunks() = default;
    // The next chunk; false when none is left.
    virtual bool Next(Piece& piece) = 0;
    virtual Outcome Finish() = 0;
};

// Counts as Count does from the chunks that `chunks` hands over on `threads` threads, and
// the rest of the section, which it reads from `stream` (positioned at the section's
// start). False when the chunks did not hold, or the rest is longer than
// `most_rest_bytes`: the counts are then not set and the stream not read. True with no counts
// when the reading was abandoned.
bool CountFromKnownChunks(ByteStream& stream, unsigned length, int threads, KnownChunks& chunks,
                          std::size_t most_rest_bytes, Counts& counts);

}  // namespace parallel_table
