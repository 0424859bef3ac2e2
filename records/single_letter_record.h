// Reads the sequence lines of a seekable FASTA, EMBL or bare input that holds one record
// only, the common case, on several threads: the counts of its letters and what was dropped,
// exactly as LetterFilter finds them line by line, and the index that finds its letters
// again. The lines are cut into chunks of bytes; each chunk counts its letters up to the
// first line that would end the record (FASTA: a '>' line; EMBL: an ID or "//" line), and
// the chunks are put together in file order. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "input/source.h"
#include "records/format.h"
#include "records/letter_index.h"
#include "records/sequence_filters.h"

namespace records {

struct SingleLetterRecord {
    LetterFilter counts{false};
    LetterIndex index;
};

// Bytes of a chunk of sequence lines.
inline constexpr std::size_t kLetterChunkBytes = std::size_t{1} << 20;

// Reads [sequence_begin, size) of `input`, which must be seekable and hold `format` (not
// GenBank), its first sequence line beginning at `sequence_begin`; `threads` 0 means one per
// core. Nothing when a further record follows the first one, or a read failed (`error` then
// says why). `stride`: that of the index; tests set a few bytes for both.
std::optional<SingleLetterRecord> ReadSingleLetterRecord(
    input::Source& input, Format format, int64_t sequence_begin, int64_t size, int threads,
    std::string& error, std::size_t chunk_bytes = kLetterChunkBytes,
    int64_t stride = kLetterIndexStride);

}  // namespace records
