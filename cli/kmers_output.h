// How the kmers and merge commands write a spectrum: its totals and either its ranked rows
// or its count-of-counts histogram, as text, TSV or JSON Lines. The TSV and JSON of
// complete rows are what merge reads back (analysis/kmers/kmer_table_reader.h).
//
// TSV: a header line `file [record index] kmer count frequency` once, then for each result
// a totals line `# file=F [record=R index=I] words=W distinct=D skipped=S entropy_bits=E k=K
// step=S canonical=B complete=B` (fields separated by tabs) and its rows. With --histogram,
// bare `c<TAB>n` lines; a `# file=...` line opens each result only when there are several.
// With expected counts, the rows add `expected ratio [z]` (z empty where it has none) and
// the totals `order=M`.
// JSON: one object a result on a line, the totals beside "rows" or "histogram".
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/kmers/kmer_summary.h"
#include "analysis/kmers/kmers.h"
#include "analysis/wordstat/expectation.h"
#include "cli/options.h"

namespace cli {

struct KmerOutput {
    Format format = Format::kText;
    bool counts = false;       // A counts file (analysis/kmers/kmer_counts_file.h) instead.
    analysis::RowChoice rows;  // The rows kept (TSV and JSON keep all unless told).
    bool histogram = false;    // The count-of-counts instead of rows.
    bool per_record = false;   // Results name their record.
    bool labelled = false;     // Several results: TSV histograms say whose they are.
    int threads = 1;           // Threads that may read the counts.
    std::size_t memory = 0;    // Bytes the run may take (0: no bound); rows beyond are ranked
    std::string temporary_folder;  // in sorted runs of temporary files in this folder.
    // With an expectation: how its rows are ranked (text ranked by z shows both ends).
    analysis::WordRank rank = analysis::WordRank::kCount;
};

// What a result shows besides its histogram and rows.
struct KmerResultHead {
    records::RecordInfo record;  // Named when results are per record.
    int k = 0;
    int step = 1;
    bool canonical = false;
    std::uint64_t words = 0;
    std::uint64_t skipped = 0;
    bool complete = true;  // The rows written are every word with a count.
};

class KmerWriter {
  public:
    KmerWriter(std::ostream& out, const KmerOutput& output) : out_(out), output_(output) {}
    // Writes the spectrum of `file`; with `expectation`, its words' rows with the columns
    // expected, ratio and (under the maximal order) z, and the order among the totals.
    // Throws input::ScratchError when rows ranked in temporary files cannot be written or
    // read back (before anything of the spectrum is written when they cannot be written).
    void Write(const std::string& file, const analysis::KmerSpectrum& spectrum,
               const analysis::Expectation* expectation = nullptr);
    // Writes a result given by its parts: the histogram of every word and, unless the output
    // is a histogram, the ranked rows that `next_row` gives until it returns false.
    void WriteResult(const std::string& file, const KmerResultHead& head,
                     const std::vector<analysis::HistogramBin>& bins,
                     const std::function<bool(analysis::KmerRow&)>& next_row);

  private:
    // True when the rows the output keeps can be ranked in the memory the run may take.
    bool RowsFit(const analysis::KmerCounts& counts) const;
    // Writes a result whose rows are ranked in sorted runs in temporary files.
    void WriteSortedRows(const std::string& file, KmerResultHead head,
                         const std::vector<analysis::HistogramBin>& bins,
                         const analysis::KmerCounts& counts);
    // With `expectation`, `expected` holds the columns of each row that next_row gives.
    void WriteParts(const std::string& file, const KmerResultHead& head,
                    const std::vector<analysis::HistogramBin>& bins,
                    const std::function<bool(analysis::KmerRow&)>& next_row,
                    const analysis::Expectation* expectation,
                    const std::vector<analysis::ExpectedWord>& expected);
    void WriteExpectedText(const analysis::Expectation& expectation,
                           const std::vector<analysis::ExpectedWord>& words, int k,
                           std::uint64_t counted);

    std::ostream& out_;
    const KmerOutput output_;
    int written_ = 0;  // Results written so far.
};

}  // namespace cli
