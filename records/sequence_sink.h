// What the record readers hand to the analyses: each record of a sequence file in turn, as
// its name, its 1-based index in the file and its sequence characters in order. Sequence
// characters are what take a position in the record: letters of either case (A, C, G, T are
// bases; N, IUPAC codes, U and any other character are not), never blanks, line ends or
// position numbers. The readers (GenBank, FASTA, EMBL, bare sequence; format by content)
// live beside this header. No Qt.
#pragma once

#include <cstddef>
#include <string>

namespace records {

struct RecordInfo {
    std::string name;  // The LOCUS name, or the FASTA/EMBL identifier up to the first blank.
    int index = 0;     // 1-based position of the record in its file.
};

class SequenceSink {
  public:
    virtual ~SequenceSink() = default;
    // A record begins; Characters calls follow, then EndRecord.
    virtual void BeginRecord(const RecordInfo& info) = 0;
    // The next `n` sequence characters of the record (n > 0).
    virtual void Characters(const char* p, std::size_t n) = 0;
    // The record has ended: every one of its characters has been handed over.
    virtual void EndRecord() = 0;
};

}  // namespace records
