#include "cli/record_run.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/file_arguments.h"
#include "cli/memory_option.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "input/prefixed_source.h"
#include "input/spool.h"
#include "records/chunk_threads.h"
#include "records/format.h"
#include "records/record_choice.h"
#include "records/record_warnings.h"
#include "records/rna_letters.h"

namespace cli {
namespace {

// RunRecord's code for a record read while its input changed: the file's run ends there.
constexpr int kChangedCode = -1;
// Output of one file held back until the file has been read to its end, at most.
constexpr std::size_t kHeldOutput = std::size_t{64} << 20;

// The bytes of a source read only once that must tell its format before it is copied aside.
constexpr std::size_t kFormatHead = std::size_t{1} << 16;

// `path` as a source that can go back. A plain file is itself; a source read only once (a
// pipe, a compressed file) is copied whole into `folder`, once its first bytes tell a
// sequence file: a file of other bytes is refused before any of it is copied. Says why on
// `err` and returns null on failure.
std::unique_ptr<input::Source> OpenSeekableSequence(const std::string& path,
                                                    const std::string& folder,
                                                    std::ostream& err) {
    std::unique_ptr<input::Source> source = OpenFileArgument(path, false, err);
    if (!source || source->Seekable()) return source;
    std::string head(kFormatHead, '\0');
    std::size_t held = 0;
    bool ended = false;
    while (held < head.size()) {
        const std::ptrdiff_t got = source->Read(head.data() + held, head.size() - held);
        if (got < 0) {
            FileError(err, path, Escaped(source->Error()));
            return nullptr;
        }
        if (got == 0) {
            ended = true;
            break;
        }
        held += static_cast<std::size_t>(got);
    }
    head.resize(held);
    if (!records::FormatOfHead(head, ended)) {
        FileError(err, path, records::UnknownFormatReason(head, ended));
        return nullptr;
    }
    input::Opened spooled =
        input::Spooled(input::Prefixed(std::move(head), std::move(source)), folder);
    if (!spooled) {
        FileError(err, path, Escaped(spooled.error));
        return nullptr;
    }
    return std::move(spooled.source);
}

// Runs the command over the records of the files in turn, holding the first record's output
// back until it is known whether the run has more records than one.
class Runner {
  public:
    Runner(const FileArguments& args, bool seekable, RecordCommand& command, std::ostream& out,
           std::ostream& err)
        : args_(args), seekable_(seekable), command_(command), out_(out), err_(err) {
        std::string error;  // The command has checked the option.
        threads_ = ThreadsOption(args.parsed, error).value_or(0);
    }

    // The exit code of one file's part of the run.
    int Run(const std::string& path);
    // Writes what was held back; says which record the picture shows when there were several.
    void Finish();

  private:
    struct Held {
        bool any = false;
        RecordLabel label;
        int64_t characters = 0;
        std::string output;  // The results.
    };

    // Run's work, counting the file's records in `count`.
    int RunFile(const std::string& path, int& count);
    // The current record of `files`; the exit code of its part.
    int RunRecord(const std::string& path, records::RecordFiles& files);
    void Emit(const Held& held);
    void Flush();

    const FileArguments& args_;
    const bool seekable_;
    int threads_ = 0;  // --threads: what the record layer reads on; 0 every core.
    RecordCommand& command_;
    std::ostream& out_;
    std::ostream& err_;
    int records_seen_ = 0;     // Records chosen so far, in all files.
    Held held_;                // The first record's, until a second one comes.
    bool held_done_ = false;   // held_'s file has been read to its end.
    std::string file_output_;  // The output of the file being read, until it has ended.
    // The file's records without a result and why, said once it is known whether the file
    // has several records (each is then named) and whether any has a result.
    std::vector<std::pair<std::string, std::string>> problems_;
    int results_in_file_ = 0;  // Records of the file being read that gave a result.
    records::RecordWarnings warnings_{
        [this](const std::string& line) { Warn(err_, args_.quiet, line); }};
    std::optional<RecordLabel> pictured_;
};

int Runner::Run(const std::string& path) {
    int records = 0;
    results_in_file_ = 0;
    int code = RunFile(path, records);
    // A record without a sequence among records with one is left out with a warning; a file
    // of which no record has one gives no result.
    for (const auto& [name, problem] : problems_) {
        if (results_in_file_ > 0) {
            warnings_.LeftOut(Escaped(name), problem);
        } else {
            code = std::max(
                code, FileError(err_, path, (records > 1 ? Escaped(name) + ": " : "") + problem));
        }
    }
    warnings_.Finish();
    problems_.clear();
    return code;
}

int Runner::RunFile(const std::string& path, int& count) {
    const std::unique_ptr<input::Source> source =
        seekable_ ? OpenSeekableSequence(path, TemporaryFolderOption(args_.parsed), err_)
                  : OpenFileArgument(path, false, err_);
    if (!source) return kExitUnreadable;
    records::RecordFiles files(*source);
    // Whether the input changed since it was opened: its result would be no file's.
    auto changed = [&source] { return !(source->CurrentIdentity() == source->Identity()); };
    if (!files.Start()) {
        if (changed()) return ChangedWhileRead(err_, path);
        return FileError(err_, path, Escaped(files.Error()));
    }
    file_output_.clear();
    // A file that could not be read to its end gives no result at all: what it gave so far
    // goes, and the message says why.
    auto failed = [&](auto report) {
        file_output_.clear();
        if (held_.any && !held_done_) held_ = Held{};
        return report();
    };
    int code = kExitOk;
    bool chosen_found = false;
    std::vector<std::string> names;  // The first ten, for an unknown --record.
    while (files.Next()) {
        ++count;
        if (names.size() < 10) names.push_back(files.info().name);
        // The records before the one chosen are passed over as the threads index them.
        if (args_.record && count == 1) files.IndexOnThreads(threads_);
        if (!records::RecordChosen(args_.record, files.info())) continue;
        chosen_found = true;
        const int record_code = RunRecord(path, files);
        if (record_code == kChangedCode) break;
        code = std::max(code, record_code);
        if (files.Failed()) break;
    }
    if (changed()) return failed([&] { return ChangedWhileRead(err_, path); });
    if (files.Failed()) {
        return failed([&] { return FileError(err_, path, Escaped(files.Error())); });
    }
    out_ << file_output_;
    file_output_.clear();
    if (held_.any) held_done_ = true;
    if (!chosen_found) return NoSuchRecord(err_, args_.command, *args_.record, path, names, count);
    return code;
}

int Runner::RunRecord(const std::string& path, records::RecordFiles& files) {
    if (++records_seen_ == 2) Flush();  // The run has several records: head the first one too.
    std::string problem;
    // With --rna the document reads every record through a source that gives U as T.
    auto as_dna = [this](std::unique_ptr<input::Source> source) {
        return args_.rna && source ? records::RnaAsDnaSource(std::move(source)) : std::move(source);
    };
    auto open = [&](const std::string&) { return input::Opened{as_dna(files.Open()), {}}; };
    // A GenBank file that may hold one record is indexed from the bytes the document reads
    // anyway, so that the file is read once: on one thread as the document reads it, on
    // several, by a command that can, as the threads index its chunks. The result stands
    // once the index has found one record.
    bool indexed_while_read = false;
    const bool one_thread = records::ThreadsFor(threads_) == 1;
    if (!args_.record && (one_thread ? files.IndexWhileRead()
                                     : command_.CountsChunksAsIndexed() && !args_.rna &&
                                           files.IndexWhileCounted(threads_))) {
        problem = command_.Compute(open, files);
        indexed_while_read =
            one_thread ? files.FinishIndexWhileRead() : files.FinishIndexWhileCounted();
        if (files.Failed()) return kExitUnreadable;  // Reported by Run.
        if (indexed_while_read && !files.Report().problem.empty()) problem = files.Report().problem;
    }
    if (!indexed_while_read) {
        // A FASTA file, or a file that holds one record, is read at will whatever the command
        // and however many threads: it is indexed on every thread asked for, and the document
        // reads the record's bytes at any offset.
        const bool on_threads = files.IndexOnThreads(threads_);
        if (files.Failed()) return kExitUnreadable;  // Reported by Run.
        if (seekable_ || on_threads) {
            if (!on_threads && !files.Index()) return kExitUnreadable;  // Reported by Run.
            problem = files.Report().problem;
            if (problem.empty()) problem = command_.Compute(open, files);
        } else {
            std::unique_ptr<input::Source> stream = as_dna(files.Stream());
            problem = command_.Compute(
                [&stream](const std::string&) {
                    if (!stream) return input::Opened{nullptr, "the record has been read"};
                    return input::Opened{std::move(stream), {}};
                },
                files);
            // The document's result stands only for a record that has a sequence.
            if (!files.Failed() && !files.Report().problem.empty())
                problem = files.Report().problem;
        }
    }
    if (files.Failed()) return kExitUnreadable;  // Reported by Run.
    if (problem == kChangedWhileRead) return kChangedCode;
    const records::RecordReport report = files.Report();
    if (problem == records::kNotSequenceFile) {
        // Bare sequence that turned out to hold other characters is no sequence file.
        FileError(err_, path, problem);
        return kExitUnreadable;
    }
    if (!problem.empty()) {
        problems_.emplace_back(report.info.name, problem);  // Its code is Run's to give.
        return kExitOk;
    }
    // With --rna, u and U were read as t: bases, not skipped.
    const records::SkipCounts skipped =
        args_.rna ? records::SkippedAsDna(report.skipped) : report.skipped;
    warnings_.Letters(Escaped(report.info.name), report.bases + report.skipped.u - skipped.u,
                      skipped);
    warnings_.Skipped(Escaped(report.info.name), skipped);
    ++results_in_file_;
    Held held;
    held.any = true;
    held.label = RecordLabel{path, report.info};
    held.characters = report.characters;
    int code = kExitOk;
    {
        std::ostringstream output;
        command_.Write(held.label, args_.format, output);
        held.output = output.str();
        if (args_.picture && !pictured_) {
            pictured_ = held.label;
            code = command_.DrawPicture(*args_.picture, err_);
            // A result whose picture could not be written is not given either.
            if (code != kExitOk) held.any = false;
        }
    }
    if (records_seen_ == 1) {
        held_ = std::move(held);
        held_done_ = false;
    } else {
        Emit(held);
    }
    return code;
}

void Runner::Flush() {
    if (!held_.any) return;
    if (held_done_) {
        // Its file was read to its end: its output stands.
        Emit(held_);
        out_ << file_output_;
        file_output_.clear();
    } else {
        Emit(held_);
    }
    held_ = Held{};
}

void Runner::Finish() {
    Flush();
    if (pictured_ && records_seen_ > 1)
        err_ << "quorvel-cli: the picture " << Quoted(*args_.picture) << " shows record "
             << Quoted(pictured_->info.name) << " (index " << pictured_->info.index << ") of "
             << Quoted(pictured_->file) << "; --record chooses another\n";
}

void Runner::Emit(const Held& held) {
    if (!held.any) return;
    const bool several = records_seen_ > 1;
    if (several && args_.format == Format::kText)
        file_output_ += Escaped(held.label.info.name) + " (index " +
                        std::to_string(held.label.info.index) + ", " +
                        std::to_string(held.characters) + " bases)\n";
    file_output_ += held.output;
    if (file_output_.size() > kHeldOutput) {
        // Too much to hold back: from here on a later failure cannot take it back.
        out_ << file_output_;
        file_output_.clear();
    }
}

}  // namespace

int RunRecords(const FileArguments& args, bool seekable, RecordCommand& command, std::ostream& out,
               std::ostream& err) {
    Runner runner(args, seekable, command, out, err);
    int code = kExitOk;
    for (const std::string& path : args.files) code = std::max(code, runner.Run(path));
    runner.Finish();
    return code;
}

std::string TsvField(std::string_view text) {
    std::string field;
    for (const char c : text) {
        switch (c) {
            case '\\':
                field += "\\\\";
                break;
            case '\t':
                field += "\\t";
                break;
            case '\n':
                field += "\\n";
                break;
            case '\r':
                field += "\\r";
                break;
            default:
                field += c;
        }
    }
    return field;
}

}  // namespace cli
