// Reads the records of a seekable input of any format on several threads, with the same
// result as the one-thread reader: the input is cut into chunks at line ends (and inside a
// line longer than options.line_cut_bytes, but for FASTQ), each chunk's
// header lines and sequence characters are found on a pool of threads, and the chunks are
// handed to the sink in file order from the calling thread, through a bounded queue. A
// GenBank or EMBL chunk is read as if it began inside a record's sequence lines; one that
// does not is read again on the calling thread once the chunk before it is known; so is a
// FASTQ chunk whose first read was guessed wrong.
// No Qt.
#pragma once

#include <cstddef>

#include "input/source.h"
#include "records/format.h"
#include "records/read_report.h"
#include "records/sequence_sink.h"

namespace records {

// Reads `source` from offset 0, which must be seekable and hold `format` (kFasta with '>' as
// its first byte, or another format), on `threads` threads (1: on the calling thread), in chunks of
// options.chunk_bytes. Fills `report` as the record reader does, but for the bare-sequence check,
// which is the caller's. `first_name`: the name of a GenBank file's first record, which the
// scanner finds ahead of its LOCUS line. A FASTQ chunk holds the reads whose '@' line begins
// in it, each read to its end; where its first read begins is guessed, and the chunk is read
// again when the reads before it end elsewhere.
void ReadRecordsOnThreads(input::Source& source, Format format, const std::string& first_name,
                          SequenceSink& sink, int threads, const ReadOptions& options,
                          ReadReport& report);

}  // namespace records
