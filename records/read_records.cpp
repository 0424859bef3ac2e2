#include "records/read_records.h"

#include <algorithm>

#include "records/chunk_threads.h"
#include "records/parallel_records.h"
#include "records/record_scanner.h"
#include "records/sequence_filters.h"

namespace records {
namespace {

// Hands the sequence characters of one record to the sink, opening the record in the sink
// with its first character.
template <class Filter>
class RecordFeeder {
  public:
    RecordFeeder(Filter& filter, SequenceSink& sink, const RecordInfo& info)
        : filter_(filter), sink_(sink), info_(info) {}

    size_t Take(LineKind kind, const char* p, const char* end, int64_t) {
        if (kind == LineKind::kSequence) {
            filter_.Run(p, end, [this](const char* run, size_t n) {
                if (!begun_) sink_.BeginRecord(info_);
                begun_ = true;
                sink_.Characters(run, n);
            });
        }
        return static_cast<size_t>(end - p);
    }
    bool begun() const { return begun_; }

  private:
    Filter& filter_;
    SequenceSink& sink_;
    const RecordInfo& info_;
    bool begun_ = false;
};

template <class Filter>
RecordReport ReadOne(RecordScanner& scanner, Filter filter, SequenceSink& sink) {
    // The record's name is known once its first line has been read.
    RecordFeeder<Filter> feeder(filter, sink, scanner.info());
    scanner.Feed(feeder);
    RecordReport report;
    report.info = scanner.info();
    if (scanner.Failed()) return report;
    if (feeder.begun()) sink.EndRecord();
    report.characters = filter.characters();
    report.bases = filter.bases();
    report.skipped = filter.skipped();
    report.problem = RecordProblem(scanner.format(), scanner.has_section(), report.characters);
    return report;
}

// Reads the records one after the other on the calling thread.
void ReadInOrder(RecordScanner& scanner, SequenceSink& sink, ReadReport& report);

}  // namespace

ReadReport ReadRecords(input::Source& source, SequenceSink& sink, const ReadOptions& options) {
    ReadReport report;
    RecordScanner scanner(source);
    if (!scanner.Start()) {
        report.error = scanner.Error();
        return report;
    }
    report.format = scanner.format();
    const int threads = static_cast<int>(ThreadsFor(options.threads));
    if (threads > 1 && source.Seekable() && scanner.OnThreads(options.chunk_bytes)) {
        // A GenBank file's first record may be named by a LOCUS line after its sequence: the
        // scanner looks ahead for it.
        std::string first_name;
        if (report.format == Format::kGenBank) {
            scanner.NextRecord();
            if (scanner.Failed()) {
                report.error = scanner.Error();
                return report;
            }
            first_name = scanner.info().name;
        }
        ReadRecordsOnThreads(source, report.format, first_name, sink, threads, options.chunk_bytes,
                             report);
    } else {
        ReadInOrder(scanner, sink, report);
    }
    if (report.error.empty() && report.format == Format::kBare && !report.records.empty() &&
        report.records[0].skipped.other_characters > 0) {
        // Bare sequence is letters, blanks and line ends only, to its end.
        report.error = std::string(kNotSequenceFile);
    }
    return report;
}

namespace {

void ReadInOrder(RecordScanner& scanner, SequenceSink& sink, ReadReport& report) {
    while (scanner.NextRecord()) {
        RecordReport record =
            scanner.format() == Format::kGenBank
                ? ReadOne(scanner, GroupFilter(), sink)
                : ReadOne(scanner, LetterFilter(scanner.format() == Format::kEmbl), sink);
        if (scanner.Failed()) break;
        report.records.push_back(std::move(record));
    }
    if (scanner.Failed()) report.error = scanner.Error();
}

}  // namespace

}  // namespace records
