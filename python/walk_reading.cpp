#include "python/walk_reading.h"

#include "python/errors.h"
#include "records/read_records.h"
#include "records/record_choice.h"
#include "records/rna_letters.h"

namespace pyquorvel {

bool ReadWalkInput(const std::string& command, NamedSource& input,
                   const std::optional<std::string>& record, records::SequenceSink& sink,
                   int threads, const StopFlag& stop, bool rna) {
    StoppableSource source(std::move(input.source), stop);
    records::RnaAsDnaSink as_dna(sink);
    records::ChosenRecordSink chosen(record, rna ? as_dna : sink);
    const records::ReadReport report =
        records::ReadRecords(source, chosen, records::ReadOptions{threads});
    if (stop) return false;
    if (!report.error.empty()) ThrowReadFailure(input.name, report.error);
    if (!(source.CurrentIdentity() == source.Identity())) ThrowChanged(input.name);
    bool found = false;
    for (const records::RecordReport& each : report.records) {
        if (!records::RecordChosen(record, each.info)) continue;
        found = true;
        if (!each.problem.empty()) {
            const std::string prefix = report.records.size() > 1 ? each.info.name + ": " : "";
            throw Failure(ErrorKind::kNotSequence, input.name + ": " + prefix + each.problem);
        }
    }
    if (!found && record) {
        std::string list;
        for (std::size_t i = 0; i < report.records.size() && i < 10; ++i)
            list += (i ? ", " : "") + Quoted(report.records[i].info.name);
        if (report.records.size() > 10)
            list += " and " + std::to_string(report.records.size() - 10) + " more";
        throw Failure(ErrorKind::kUsage, command + ": no record " + Quoted(*record) + " in " +
                                             Quoted(input.name) + "; its records: " + list);
    }
    return true;
}

}  // namespace pyquorvel
