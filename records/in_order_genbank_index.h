// Indexes a GenBank input that may hold one record from the bytes that a reader of the whole
// input reads anyway, in order from its first byte, so that one thread reads the input once:
// the same findings as ReadSingleGenBankRecord (at most one LOCUS line, an ORIGIN line, the
// counts of the base groups of the sequence lines up to the line "//"), line by line as the
// record scanner decides them. No Qt; one thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "records/sequence_filters.h"
#include "records/single_genbank_record.h"

namespace records {

class InOrderGenBankIndex {
  public:
    // Lines longer than this are not held: the input is then left to ReadSingleGenBankRecord.
    static constexpr std::size_t kMostLineBytes = std::size_t{1} << 16;

    // The input's next `n` bytes.
    void Feed(const char* p, std::size_t n);
    // Whether the input has proved to hold more than one LOCUS line.
    bool SeveralRecords() const { return locus_lines_ > 1; }
    // Whether Finish will find nothing, whatever bytes follow.
    bool Hopeless() const { return too_long_ || SeveralRecords(); }
    // After the input's last byte: the record; nothing when the input holds more than one
    // LOCUS line, or a line longer than kMostLineBytes.
    std::optional<SingleGenBankRecord> Finish();

  private:
    // The whole lines [p, end), each with its line feed.
    void Lines(const char* p, const char* end);
    // The line [p, stop): its line feed last, unless it is the input's last line.
    void Line(const char* p, const char* stop);

    enum class Part { kHeader, kSequence, kAfterSequence };
    Part part_ = Part::kHeader;
    int locus_lines_ = 0;
    GroupFilter groups_;
    std::string carry_;  // The start of a line that the bytes so far do not end.
    bool too_long_ = false;
};

}  // namespace records
