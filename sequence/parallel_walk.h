// Sums the walk's group characters on several threads, with exactly what one scan finds: the
// input from the walk's start is cut into chunks just after a line feed (ChunkFeed: each
// thread reads its own chunks), where the reader's
// only open state is whether the next token must be a group. A first pass scans each chunk for
// both entry states (its characters, their level change, its lines and the state it leaves),
// which gives each chunk, in file order, its true entry state, its first character's index and
// the level before it; the second pass finds the levels where the blocks close inside each
// chunk. Chunks that reach past the end bound or reach the last block are left to the caller's
// own scan, which resumes where the summed chunks end. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/byte_stream.h"
#include "sequence/section_reader.h"

namespace parallel_walk {

// Bytes of a chunk: small enough that a thread's chunk stays in its cache from one pass over
// it to the next.
inline constexpr std::size_t kDefaultChunkBytes = std::size_t{1} << 20;

struct Request {
    int64_t start = 0;              // File offset the stream stands at.
    SectionReader::State state;     // The reader's state there.
    int64_t end = 0;                // No group beginning past this offset is read.
    int64_t scale = 1;              // Characters per block.
    int64_t chars_limit = 0;        // The character that closes the last block.
    std::array<int8_t, 8> steps{};  // Level change by character class.
    bool record_marks = false;      // Mark every `every`-th sequence line.
    int32_t every = 1;
    int threads = 1;
    std::size_t chunk_bytes = kDefaultChunkBytes;
};

// A sequence line marked on the way.
struct Mark {
    int64_t number = 0;
    int64_t offset = 0;        // File offset just after the number.
    int64_t chars_before = 0;  // Group characters before the line.
    int64_t level_before = 0;  // The walk's level over them.
};

// What the chunks summed; the caller's scan resumes at `resume_offset` in `resume_state`.
struct Summed {
    int64_t resume_offset = 0;
    SectionReader::State resume_state;
    int64_t chars = 0;                  // Group characters read.
    int64_t level = 0;                  // Their level change.
    std::vector<int64_t> block_levels;  // The level where each closed block ends.
    int64_t lines = 0;                  // Sequence lines met.
    int64_t first_line = 0;             // Numbers of the first and last of them.
    int64_t last_line = 0;
    bool lines_ascending = true;  // Their numbers never decrease.
    bool number_read = false;     // Some position number was read,
    int64_t number = 0;           // the last of them.
    std::vector<Mark> marks;      // In file order.
};

// Sums from the current position of `stream` on request.threads threads. A failed read
// shows in stream.ReadFailed().
Summed Sum(ByteStream& stream, const Request& request);

}  // namespace parallel_walk
