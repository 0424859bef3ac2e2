// Reads the records of a sequence file, whatever its format (GenBank, FASTA, EMBL, FASTQ or
// bare sequence, told by the content), and hands each one's sequence characters to a sink, in one
// pass front to back with flat memory: a pipe or a decompressing source reads as well as a
// file. A large seekable input is read on several threads; the sink still gets every record's
// characters in order, on the calling thread. No Qt.
//
// Sequence characters: for GenBank, the characters of the base groups after the ORIGIN line
// (never position numbers, blanks or line ends), up to a line "//"; for FASTA, EMBL, FASTQ and
// bare sequence, the letters of the sequence lines (any other character there is dropped, and
// counted in `skipped`, except the position numbers that end EMBL sequence lines).
#pragma once

#include "input/source.h"
#include "records/read_report.h"
#include "records/sequence_sink.h"

namespace records {

// Reads `source` from its current position to its end (a fresh source, when it is read on
// several threads, for those read it from its first byte). The sink sees BeginRecord,
// Characters (one or more calls) and EndRecord for each record with a sequence, in order;
// what it sees and the report do not depend on the options.
ReadReport ReadRecords(input::Source& source, SequenceSink& sink, const ReadOptions& options = {});

}  // namespace records
