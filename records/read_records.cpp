#include "records/read_records.h"

#include <algorithm>
#include <string>

#include "records/chunk_threads.h"
#include "records/fastq_lines.h"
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

// What the record that `filter` counted held, once it has been read to its end.
template <class Filter>
RecordReport Reported(const RecordScanner& scanner, const Filter& filter) {
    RecordReport report;
    report.info = scanner.info();
    report.characters = filter.characters();
    report.bases = filter.bases();
    report.skipped = filter.skipped();
    report.problem = RecordProblem(scanner.format(), scanner.has_section(), report.characters);
    return report;
}

template <class Filter>
RecordReport ReadOne(RecordScanner& scanner, Filter filter, SequenceSink& sink) {
    // The record's name is known once its first line has been read.
    RecordFeeder<Filter> feeder(filter, sink, scanner.info());
    scanner.Feed(feeder);
    if (scanner.Failed()) return {};  // The read stops here: no report stands.
    if (feeder.begun()) sink.EndRecord();
    return Reported(scanner, filter);
}

// Holds a read's sequence lines and quality lines, then hands its letters on, with those of
// low quality as N when `min_quality` asks for it. A read is handed on only once it proved
// whole, as the reader on threads does.
class MaskingFeeder {
  public:
    MaskingFeeder(LetterFilter& filter, SequenceSink& sink, const RecordInfo& info, int min_quality)
        : filter_(filter), sink_(sink), info_(info), min_quality_(min_quality) {}

    size_t Take(LineKind kind, const char* p, const char* end, int64_t) {
        if (kind == LineKind::kSequence) sequence_.append(p, end);
        if (kind == LineKind::kQuality && min_quality_ > 0) quality_.append(p, end);
        return static_cast<size_t>(end - p);
    }
    // Once the read has ended.
    void Hand() {
        if (min_quality_ > 0)
            MaskLowQuality(sequence_.data(), sequence_.data() + sequence_.size(), quality_.data(),
                           quality_.data() + quality_.size(), min_quality_);
        filter_.Run(sequence_.data(), sequence_.data() + sequence_.size(),
                    [this](const char* run, size_t n) {
                        if (!begun_) sink_.BeginRecord(info_);
                        begun_ = true;
                        sink_.Characters(run, n);
                    });
    }
    bool begun() const { return begun_; }

  private:
    LetterFilter& filter_;
    SequenceSink& sink_;
    const RecordInfo& info_;
    const int min_quality_;
    std::string sequence_, quality_;
    bool begun_ = false;
};

RecordReport ReadHeldRead(RecordScanner& scanner, int min_quality, SequenceSink& sink) {
    LetterFilter filter(false);
    MaskingFeeder feeder(filter, sink, scanner.info(), min_quality);
    scanner.Feed(feeder);
    if (scanner.Failed()) return {};  // The read stops here: no report stands.
    feeder.Hand();
    if (feeder.begun()) sink.EndRecord();
    return Reported(scanner, filter);
}

// Reads the records one after the other on the calling thread.
void ReadInOrder(RecordScanner& scanner, SequenceSink& sink, const ReadOptions& options,
                 ReadReport& report);

}  // namespace

ReadReport ReadRecords(input::Source& source, SequenceSink& sink, const ReadOptions& options) {
    ReadReport report;
    RecordScanner scanner(source);
    if (!scanner.Start()) {
        report.error = scanner.Error();
        report.malformed = scanner.Malformed();
        return report;
    }
    report.format = scanner.format();
    const int threads = static_cast<int>(ThreadsFor(options.threads));
    // A seekable input is read in chunks on any number of threads, one included; a pipe or a
    // decompressor, and an input of a few chunks, line by line in order.
    if (source.Seekable() && scanner.OnThreads(options.chunk_bytes)) {
        // A GenBank file's first record may be named by a LOCUS line after its sequence: the
        // scanner looks ahead for it.
        std::string first_name;
        if (report.format == Format::kGenBank) {
            scanner.NextRecord();
            if (scanner.Failed()) {
                report.error = scanner.Error();
                report.malformed = scanner.Malformed();
                return report;
            }
            first_name = scanner.info().name;
        }
        ReadRecordsOnThreads(source, report.format, first_name, sink, threads, options, report);
    } else {
        ReadInOrder(scanner, sink, options, report);
    }
    if (report.error.empty() && report.format == Format::kBare && report.bare_other_characters) {
        // Bare sequence is letters, blanks and line ends only, to its end.
        report.error = std::string(kNotSequenceFile);
        report.malformed = true;
    }
    return report;
}

namespace {

void ReadInOrder(RecordScanner& scanner, SequenceSink& sink, const ReadOptions& options,
                 ReadReport& report) {
    const Format format = scanner.format();
    const int min_quality = options.min_quality;
    while (scanner.NextRecord()) {
        RecordReport record = format == Format::kGenBank ? ReadOne(scanner, GroupFilter(), sink)
                              : format == Format::kFastq
                                  ? ReadHeldRead(scanner, min_quality, sink)
                                  : ReadOne(scanner, LetterFilter(format == Format::kEmbl), sink);
        if (scanner.Failed()) break;
        if (format == Format::kBare)
            report.bare_other_characters = record.skipped.other_characters > 0;
        KeepRecord(report, options, std::move(record));
    }
    if (scanner.Failed()) {
        report.error = scanner.Error();
        report.malformed = scanner.Malformed();
    }
}

}  // namespace

}  // namespace records
