// Reads the records of a seekable FASTA or bare-sequence input on several threads, with the
// same result as the one-thread reader: the input is cut into chunks at line ends, each
// chunk's header lines and sequence letters are found on a pool of threads, and the chunks
// are handed to the sink in file order from the calling thread, through a bounded queue.
// No Qt.
#pragma once

#include <cstddef>

#include "input/source.h"
#include "records/format.h"
#include "records/read_records.h"
#include "records/sequence_sink.h"

namespace records {

// Reads `source` from offset 0, which must be seekable and hold `format` (kFasta with '>' as
// its first byte, or kBare), on `threads` threads (at least 2), in chunks of `chunk_bytes`.
// Fills `report` as ReadRecords does, but for the bare-sequence check, which is the caller's.
void ReadRecordsOnThreads(input::Source& source, Format format, SequenceSink& sink, int threads,
                          std::size_t chunk_bytes, ReadReport& report);

}  // namespace records
