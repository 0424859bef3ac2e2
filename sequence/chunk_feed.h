// Hands the bytes from the current position of a stream to its end, as chunks in file order,
// to threads that scan them at the same time. Each chunk is cut just after a byte of the kind
// asked for (a blank, or a line feed), so that a scan can begin at its first byte knowing
// little of what came before.
//
// A seekable stream is read by every thread on its own, through ReadAt, with no lock: chunk
// k covers the bytes from the first cut at or after its nominal start (the stream's position
// plus k times the chunk size) to the first cut at or after the next chunk's nominal start,
// so neighbouring chunks agree on their common end without asking each other, and a token
// longer than a chunk only leaves the chunks it covers empty. A pipe or decompressor, which
// can only be read in order, is cut in order under a lock, into a copy.
//
// Every chunk handed out up to the last one is handed out exactly once, empty ones included,
// so a thread waiting for the chunks before its own never waits for one that never comes. No
// Qt.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "input/byte_stream.h"

class ChunkFeed {
  public:
    // Where chunks are cut: just after any blank (line feeds included), or after a line feed.
    enum class Cut { kAfterBlank, kAfterLineFeed };

    struct Chunk {
        std::size_t index = 0;  // In file order, from 0.
        int64_t offset = 0;     // File offset of its first byte.
        const char* bytes = nullptr;
        std::size_t size = 0;
        bool reaches_end = false;  // It is known to end at the end of the input.
    };

    // Bytes that a read is about to overwrite are left as they are, not zeroed first.
    struct UninitialisedByte {
        char byte;
        UninitialisedByte() {}  // NOLINT: on purpose no initialiser.
    };
    using Bytes = std::vector<UninitialisedByte>;
    static_assert(sizeof(UninitialisedByte) == 1);

    // Each thread's own bytes, reused from chunk to chunk.
    class Buffer {
        friend class ChunkFeed;
        Bytes bytes_;
    };

    // Chunks of about `chunk_bytes` bytes (at least 1) of `stream`, from its current position.
    // No chunk beginning past `last_start` is needed.
    ChunkFeed(ByteStream& stream, Cut cut, std::size_t chunk_bytes,
              int64_t last_start = std::numeric_limits<int64_t>::max());

    // The next chunk, its bytes held in `buffer` until the next call with it; false when no
    // chunk is left. A chunk whose read failed comes empty; Failed() then says so.
    bool Next(Buffer& buffer, Chunk& chunk);
    // No chunk is handed out after this, beyond those already taken.
    void Stop() { stopped_.store(true, std::memory_order_relaxed); }
    // Whether some read failed; after the threads are done, also marked on the stream.
    bool Failed() const { return failed_.load(std::memory_order_relaxed); }
    // Marks a failed read on the stream once every thread is done with the feed.
    void Finish();
    // The most chunks there can be, as the last start needed bounds them.
    std::size_t MostChunks() const;

  private:
    bool IsCut(char c) const;
    bool NextAt(Buffer& buffer, Chunk& chunk);
    bool NextInOrder(Buffer& buffer, Chunk& chunk);
    // Reads [offset, offset + n) onto the end of `bytes`; false at the end of the input (what
    // was there was appended), or with failed_ set.
    bool Append(Bytes& bytes, int64_t offset, std::size_t n);
    // Index in `bytes` (which start at file offset `first`) just after the first cut at or
    // after index `from`, reading further as needed; the end of the input when there is none.
    std::size_t FindCut(Bytes& bytes, int64_t first, std::size_t from, bool& at_end);

    ByteStream& stream_;
    const Cut cut_;
    const std::size_t chunk_bytes_;
    const int64_t begin_;       // File offset of the first chunk.
    const int64_t last_start_;  // No chunk beginning past it is needed.
    const bool seekable_;
    std::atomic<std::size_t> next_index_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> failed_{false};

    // The reading in order, for a stream that is not seekable.
    std::mutex order_mutex_;    // Guards the members below and the stream.
    std::vector<char> carry_;   // Bytes after the last chunk's last cut.
    int64_t order_offset_ = 0;  // File offset of the next chunk.
    bool order_ended_ = false;  // The input has ended.
};
