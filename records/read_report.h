// What reading a sequence file's records gives besides the characters handed to the sink:
// each record's counts and problem, the file's format, why it could not be read; and the
// options of a reading. Shared by the reader and the chunked reading it runs. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/format.h"
#include "records/sequence_bytes.h"
#include "records/sequence_sink.h"

namespace records {

// What one record held.
struct RecordReport {
    RecordInfo info;
    int64_t characters = 0;  // Sequence characters handed to the sink.
    int64_t bases = 0;       // Those that are a, c, g or t in either case.
    SkipCounts skipped;      // The others, and the characters dropped from sequence lines.
    // Why the record has no sequence, empty when it has one: "no sequence found (no ORIGIN
    // line)", "no sequence found (no SQ line)" or "the sequence section is empty". Such a
    // record is not handed to the sink at all.
    std::string problem;
};

struct ReadReport {
    // Why the input could not be read as sequence records, empty when it could: the source's
    // reason for a failed read (a corrupt compressed stream, a vanished file), or
    // kNotSequenceFile. When it is set, what the sink got is no result.
    std::string error;
    // Whether `error` is a fault of the content (kNotSequenceFile, or a malformed FASTQ read
    // named by its record and line) rather than a failed read.
    bool malformed = false;
    Format format = Format::kBare;  // Valid when `error` is empty.
    // Every record of the file, in order, unless ReadOptions::each_record took them.
    std::vector<RecordReport> records;
    int64_t record_count = 0;  // Records read, kept or not.
    // Bare sequence: whether its record held characters other than letters, blanks and line
    // ends, which make it no sequence file.
    bool bare_other_characters = false;
};

// Bytes of the chunks that threads read at once.
inline constexpr std::size_t kRecordChunkBytes = std::size_t{1} << 20;
// A line longer than this is cut between chunks inside the line, so that no chunk grows with
// the length of a line (FASTQ reads are held whole).
inline constexpr std::size_t kLineCutBytes = std::size_t{1} << 20;

struct ReadOptions {
    int threads = 0;  // Threads that read; 0 means one per core.
    std::size_t chunk_bytes = kRecordChunkBytes;
    // FASTQ: a base whose quality (Phred, offset 33) is below this is handed on as N.
    int min_quality = 0;
    // When set, gets each record's report as the record ends, on the calling thread, instead
    // of ReadReport::records, which grows with the records (a read set holds millions).
    std::function<void(RecordReport&&)> each_record;
    // Where long lines are cut (kLineCutBytes); tests set a few bytes.
    std::size_t line_cut_bytes = kLineCutBytes;
};

// Hands `record` to options.each_record, or keeps it in `report`; counts it.
void KeepRecord(ReadReport& report, const ReadOptions& options, RecordReport&& record);

}  // namespace records
