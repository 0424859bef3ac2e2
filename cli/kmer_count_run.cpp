#include "cli/kmer_count_run.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/file_arguments.h"
#include "cli/memory_option.h"
#include "cli/messages.h"
#include "cli/out_of_memory.h"
#include "input/scratch_file.h"
#include "input/temporary_file.h"
#include "records/record_choice.h"
#include "records/record_warnings.h"

namespace cli {
namespace {

// `bytes` in MiB with one decimal, rounded up.
std::string MebibyteText(std::size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB",
                  std::ceil(static_cast<double>(bytes) / (1 << 20) * 10) / 10);
    return text;
}

}  // namespace

std::optional<std::string> CountMemoryOptions(const ParsedArgs& parsed,
                                              analysis::KmerSettings& settings,
                                              std::string& error) {
    const std::optional<std::uint64_t> memory = MemoryOption(parsed, error);
    if (!memory) return std::nullopt;
    settings.memory = static_cast<std::size_t>(*memory);
    const std::size_t need = analysis::KmerMemoryNeed(settings);
    if (settings.memory < need) {
        error = "--memory " + MebibyteText(settings.memory) + " is below the " +
                MebibyteText(need) + " that k = " + std::to_string(settings.k) + " on " +
                std::to_string(settings.threads) + " threads needs";
        return std::nullopt;
    }
    const std::string scratch_folder = TemporaryFolderOption(parsed);
    if (parsed.Last("tmp-dir")) {
        // A folder that cannot take temporary files is told at once, not after the count.
        const int probe = input::UnnamedFile(scratch_folder);
        if (probe < 0) {
            error = "--tmp-dir " + Quoted(scratch_folder) +
                    " cannot take temporary files: " + std::strerror(errno);
            return std::nullopt;
        }
        ::close(probe);
    }
    settings.scratch = [scratch_folder] { return input::MakeScratchFile(scratch_folder); };
    return scratch_folder;
}

int ReadIntoCounter(input::Source& source, const std::string& path, records::SequenceSink& sink,
                    records::ReadOptions options, const std::function<int()>& records,
                    std::ostream& err, bool quiet, const CountedRecords& chosen) {
    ReadingFile(path);
    records::ChosenRecordSink chosen_sink(chosen.record, sink);
    std::vector<std::string> names;  // The first ten, for an unknown --record.
    bool found = false;
    const int before = records();
    // Only the first record's problem is said when no record has a sequence; a read set holds
    // millions of records.
    std::optional<std::string> first_problem;
    // Records without a sequence among records with one are left out with a warning; those
    // before the first record with one wait, the first few by name.
    records::RecordWarnings warnings(
        [&err, quiet](const std::string& line) { Warn(err, quiet, line); });
    bool any_sequence = false;
    std::vector<std::pair<std::string, std::string>> waiting;
    int64_t waiting_more = 0;
    options.each_record = [&](records::RecordReport&& record) {
        if (names.size() < 10) names.push_back(record.info.name);
        if (!records::RecordChosen(chosen.record, record.info)) return;
        found = true;
        if (!first_problem) first_problem = record.problem;
        if (!record.problem.empty()) {
            if (any_sequence) {
                warnings.LeftOut(Escaped(record.info.name), record.problem);
            } else if (waiting.size() < records::RecordWarnings::kMaxLines) {
                waiting.emplace_back(Escaped(record.info.name), record.problem);
            } else {
                ++waiting_more;
            }
            return;
        }
        warnings.Letters(Escaped(record.info.name), record.bases, record.skipped);
        if (any_sequence) return;
        any_sequence = true;
        for (const auto& [name, problem] : waiting) warnings.LeftOut(name, problem);
        warnings.LeftOutMore(waiting_more);
    };
    records::ReadReport report;
    try {
        report = records::ReadRecords(source, chosen_sink, options);
    } catch (const input::ScratchError& error) {
        return FileError(err, path, error.what());
    }
    if (!(source.CurrentIdentity() == source.Identity())) return ChangedWhileRead(err, path);
    // A read that breaks the FASTQ rules is named by its record and line in the reason.
    if (!report.error.empty()) return FileError(err, path, Escaped(report.error));
    warnings.Finish();
    if (!found && chosen.record)
        return NoSuchRecord(err, chosen.command, *chosen.record, path, names, report.record_count);
    if (records() == before) {
        const std::string why =
            !first_problem || first_problem->empty() ? "no sequence found" : *first_problem;
        return FileError(err, path, Escaped(why));
    }
    return kExitOk;
}

int FinishCount(const std::function<void()>& finish, const std::string& path, std::ostream& err) {
    ReadingFile(path);
    try {
        finish();
    } catch (const input::ScratchError& error) {
        return FileError(err, path, error.what());
    }
    return kExitOk;
}

}  // namespace cli
