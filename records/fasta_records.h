// The records of a seekable FASTA input whose first byte opens a record, indexed on several
// threads a stretch of chunks at a time: each record's name, the counts of its letters and
// the index that finds them again, in file order, exactly as the record scanner and
// LetterFilter find them line by line. Each chunk finds the header lines and counts the
// letters of the lines that begin in it; the chunks of a stretch are put together in file
// order. A stretch takes no further chunks once those taken have opened a bound of records
// (all of a file of few long records, read with one start of the threads). Memory: the
// records of one stretch. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "input/source.h"
#include "records/letter_index.h"
#include "records/sequence_filters.h"
#include "records/sequence_sink.h"
#include "records/single_letter_record.h"

namespace records {

struct IndexedRecord {
    RecordInfo info;
    LetterFilter counts{false};
    LetterIndex index;
};

class FastaRecords {
  public:
    // Reads `input`, which must outlive this object, on `threads` threads (0: one per core),
    // in chunks of `chunk_bytes`, with an index of `stride`; tests set a few bytes for both.
    FastaRecords(input::Source& input, int threads, std::size_t chunk_bytes = kLetterChunkBytes,
                 int64_t stride = kLetterIndexStride);
    ~FastaRecords();

    // The next record; false when none is left or a read failed (error() then says why).
    bool Next(IndexedRecord& record);
    const std::string& error() const { return error_; }

  private:
    struct Open;
    // Indexes the next stretch of chunks, moving the records that end in it to ready_.
    void IndexStretch();

    input::Source& input_;
    const int threads_;
    const std::size_t chunk_bytes_;
    const int64_t stride_;
    const int64_t size_;
    const std::string default_name_;
    std::size_t next_chunk_ = 0;
    std::size_t chunk_count_;
    std::deque<IndexedRecord> ready_;
    std::unique_ptr<Open> open_;  // The record that the chunks so far end in.
    int records_ = 0;             // Records found so far.
    std::string error_;
};

}  // namespace records
