// The chunks of a GenBank file that may hold one record, as the record index's threads read
// and index them, handed to the word table's threads with offsets in the record's source.
#pragma once

#include <cstdint>

#include "records/single_genbank_record.h"
#include "sequence/parallel_table.h"

namespace cli {

class IndexedChunks final : public parallel_table::KnownChunks {
  public:
    explicit IndexedChunks(records::SingleGenBankChunks& chunks)
        : chunks_(chunks), begin_(chunks.begin()) {}

    bool Next(Piece& piece) override;
    Outcome Finish() override;

  private:
    parallel_table::KnownStart Start(const records::SequenceLineStart& start) const {
        return {start.offset - begin_, start.bases_before, start.expects_group};
    }

    records::SingleGenBankChunks& chunks_;
    const int64_t begin_;
};

}  // namespace cli
