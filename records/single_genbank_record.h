// Reads a seekable GenBank input that holds one record only, the common case, on several
// threads: whether it has at most one LOCUS line (so the record is the whole input from its
// first byte on), whether it has an ORIGIN line, and the counts of its base groups, exactly
// as the record scanner and GroupFilter find them line by line. The sequence lines are cut
// into chunks at line ends; each chunk is counted as if the line before it ended in a
// group, and the rare chunk after a line that ends in a position number is counted again
// in file order. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/source.h"
#include "records/sequence_filters.h"

namespace records {

// A line of the sequence lines at which a scan can begin knowing what the lines before it
// held: the bases of their groups, and whether the line's first token must be a group.
struct SequenceLineStart {
    int64_t offset = 0;  // In the input.
    int64_t bases_before = 0;
    bool expects_group = false;
};

struct SingleGenBankRecord {
    bool has_section = false;  // An ORIGIN line was found.
    GroupFilter groups;        // The base groups of the sequence lines.
    // The first line of each chunk, in file order, from the first sequence line to the chunk
    // that holds the line "//" (or the last one): empty chunks are left out. None when a line
    // of the sequence lines opened with a number right after a position number, where a scan
    // that does not read lines would count otherwise.
    std::vector<SequenceLineStart> chunk_starts;
};

// Bytes of a chunk of sequence lines: small enough to stay in a core's own cache from the
// index's pass over it to the count of its words.
inline constexpr std::size_t kSingleRecordChunkBytes = std::size_t{1} << 18;

// Reads [begin, size) of `input`, which must be seekable; `threads` 0 means one per core.
// Nothing when the input has more than one LOCUS line, or a read failed (`error` then says
// why).
std::optional<SingleGenBankRecord> ReadSingleGenBankRecord(
    input::Source& input, int64_t begin, int64_t size, int threads, std::string& error,
    std::size_t chunk_bytes = kSingleRecordChunkBytes);

// The same reading of a GenBank input that may hold one record, a chunk at a time, by the
// threads of a reader that counts the same chunks: each chunk is read once, indexed, and
// handed over with its start, known once every chunk before it is indexed. The chunk that holds the
// line "//" and those after it are read and indexed, not handed over: the reader takes the rest of
// the input from that chunk's start itself. The reading stops early once it finds a second LOCUS
// line or a read fails.
class SingleGenBankChunks {
  public:
    struct Piece {
        const char* bytes = nullptr;  // Whole lines.
        std::size_t size = 0;
        std::size_t index = 0;  // In file order.
        SequenceLineStart start;
        // The chunk whose bytes the piece holds: a thread hands the same piece back to Next,
        // which frees them.
        std::size_t held = SIZE_MAX;
    };

    // Reads [begin, size) of `input`, which must be seekable and outlive this object, for
    // `threads` threads (0: one per core): a few chunks more than those are held at once.
    SingleGenBankChunks(input::Source& input, int64_t begin, int64_t size, int threads,
                        std::size_t chunk_bytes = kSingleRecordChunkBytes);
    ~SingleGenBankChunks();

    // Reads the header lines; false when there are no sequence lines to hand over, the
    // header holds two LOCUS lines, or a read failed. Finish then says what was found.
    bool Start();
    // On any number of threads at once: a chunk whose start is known, read and indexed,
    // in no particular order; false when none is left or the reading has stopped. A thread
    // that reads a chunk whose start is not known yet goes on to the next. Its bytes stay
    // valid until the same piece is handed back.
    bool Next(Piece& piece);
    // Once every thread is done: what ReadSingleGenBankRecord finds, nothing when the input
    // holds several records or a read failed (`error` then says why); `rest` is the start of
    // the chunk that holds the line "//", if one does.
    std::optional<SingleGenBankRecord> Finish(std::string& error,
                                              std::optional<SequenceLineStart>& rest);
    // The input offset of the record's first byte.
    int64_t begin() const;
    // Whether every chunk was read and indexed, or the reading stopped at a second LOCUS
    // line or a failed read; false when the threads stopped asking for chunks before that.
    bool ReadEveryChunk() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace records
