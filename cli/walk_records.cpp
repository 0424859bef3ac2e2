#include "cli/walk_records.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <utility>
#include <vector>

#include "cli/messages.h"
#include "records/read_records.h"
#include "records/record_choice.h"
#include "records/record_warnings.h"
#include "records/rna_letters.h"

namespace cli {

int ReadWalkRecords(const FileArguments& args, const std::string& path, records::SequenceSink& sink,
                    std::ostream& err, bool& whole, int threads) {
    whole = false;
    const std::unique_ptr<input::Source> source = OpenFileArgument(path, false, err);
    if (!source) return kExitUnreadable;
    return ReadWalkRecords(args, path, *source, sink, err, whole, threads);
}

int ReadWalkRecords(const FileArguments& args, const std::string& path, input::Source& source,
                    records::SequenceSink& sink, std::ostream& err, bool& whole, int threads) {
    whole = false;
    records::RnaAsDnaSink rna(sink);
    records::ChosenRecordSink chosen(args.record, args.rna ? rna : sink);
    // What the records said, kept as they end: a read set holds millions of them.
    std::vector<std::string> names;  // The first ten, for an unknown --record.
    std::vector<std::pair<std::string, std::string>> problems;  // Of the chosen records.
    bool found = false;
    int64_t with_sequence = 0;  // Chosen records that have a sequence.
    std::optional<records::RecordReport> protein;  // The first that looks like protein.
    records::ReadOptions options{threads};
    options.each_record = [&](records::RecordReport&& record) {
        if (names.size() < 10) names.push_back(record.info.name);
        if (!records::RecordChosen(args.record, record.info)) return;
        found = true;
        if (!record.problem.empty()) {
            problems.emplace_back(record.info.name, record.problem);
            return;
        }
        ++with_sequence;
        if (!protein && records::LooksLikeProtein(record.bases, record.skipped))
            protein = std::move(record);
    };
    const records::ReadReport report = records::ReadRecords(source, chosen, options);
    if (!report.error.empty()) return FileError(err, path, Escaped(report.error));
    // The records were read from a file that has since grown or shrunk: they are no result.
    if (!(source.CurrentIdentity() == source.Identity())) return ChangedWhileRead(err, path);
    whole = true;
    int code = kExitOk;
    // A record without a sequence among records with one is left out with a warning; a file
    // of which no record has one gives no result.
    records::RecordWarnings warnings(
        [&err, &args](const std::string& line) { Warn(err, args.quiet, line); });
    if (protein) warnings.Letters(Escaped(protein->info.name), protein->bases, protein->skipped);
    for (const auto& [name, problem] : problems) {
        if (with_sequence > 0) {
            warnings.LeftOut(Escaped(name), problem);
        } else {
            code = FileError(err, path,
                             (report.record_count > 1 ? Escaped(name) + ": " : "") + problem);
        }
    }
    warnings.Finish();
    if (!found && args.record)
        return NoSuchRecord(err, args.command, *args.record, path, names, report.record_count);
    return code;
}

void SayWhichRecordIsDrawn(const FileArguments& args, const std::string& path,
                           const records::RecordInfo& info, std::ostream& err) {
    err << "quorvel-cli: the picture " << Quoted(*args.picture) << " shows record "
        << Quoted(info.name) << " (index " << info.index << ") of " << Quoted(path)
        << "; --record chooses another\n";
}

std::optional<std::string> BaseLetters(const std::string& text) {
    std::string letters;
    for (const char c : text) {
        // The cast matters because tolower is undefined for negative char values. Letters keep the
        // order of their first appearance: CtC gives ct, and an empty text gives an empty string,
        // not nothing.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != 'a' && lower != 'c' && lower != 'g' && lower != 't') return std::nullopt;
        if (letters.find(lower) == std::string::npos) letters += lower;
    }
    return letters;
}

std::string ShortestNumber(double value) {
    char text[32];
    // to_chars writes no closing NUL, so the length comes from result.ptr. The longest shortest
    // form of a double has 24 characters, which fits.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string JsonNumber(const std::optional<double>& value) {
    return value ? ShortestNumber(*value) : "null";
}

std::string TsvNumber(const std::optional<double>& value) {
    return value ? ShortestNumber(*value) : "";
}

}  // namespace cli
