// Reading RNA as DNA: with --rna every U (either case) of a sequence is read as the T that it
// stands for, so an RNA file counts as its DNA twin. Without it nothing here is used and U
// stays a letter that is no base. No Qt.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "input/source.h"
#include "records/sequence_sink.h"

namespace records {

// Writes [p, p + n) to `out` with u and U as t and T, every other byte as it is.
void RnaAsDna(const char* p, std::size_t n, char* out);

// `source` read with u and U as t and T everywhere, header lines included: the sequence
// document looks only for its ORIGIN line, which holds neither. Seekable when `source` is.
std::unique_ptr<input::Source> RnaAsDnaSource(std::unique_ptr<input::Source> source);

// Hands the records on to `next` with u and U in their characters as t and T.
class RnaAsDnaSink : public SequenceSink {
  public:
    explicit RnaAsDnaSink(SequenceSink& next) : next_(next) {}

    void BeginRecord(const RecordInfo& info) override { next_.BeginRecord(info); }
    void Characters(const char* p, std::size_t n) override;
    void EndRecord() override { next_.EndRecord(); }

  private:
    SequenceSink& next_;
    std::string buffer_;
};

}  // namespace records
