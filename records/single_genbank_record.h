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
#include <optional>
#include <string>

#include "input/source.h"
#include "records/sequence_filters.h"

namespace records {

struct SingleGenBankRecord {
    bool has_section = false;  // An ORIGIN line was found.
    GroupFilter groups;        // The base groups of the sequence lines.
};

// Bytes of a chunk of sequence lines.
inline constexpr std::size_t kSingleRecordChunkBytes = std::size_t{1} << 20;

// Reads [begin, size) of `input`, which must be seekable; `threads` 0 means one per core.
// Nothing when the input has more than one LOCUS line, or a read failed (`error` then says
// why).
std::optional<SingleGenBankRecord> ReadSingleGenBankRecord(
    input::Source& input, int64_t begin, int64_t size, int threads, std::string& error,
    std::size_t chunk_bytes = kSingleRecordChunkBytes);

}  // namespace records
