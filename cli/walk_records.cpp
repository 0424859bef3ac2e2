#include "cli/walk_records.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "cli/messages.h"
#include "input/open_input.h"
#include "records/read_records.h"

namespace cli {
namespace {

bool Chosen(const std::optional<RecordChoice>& choice, const records::RecordInfo& info) {
    return !choice || (choice->index ? info.index == *choice->index : info.name == choice->text);
}

// Hands on only the records that the choice names.
class ChosenRecordSink : public records::SequenceSink {
  public:
    ChosenRecordSink(const std::optional<RecordChoice>& choice, records::SequenceSink& next)
        : choice_(choice), next_(next) {}

    void BeginRecord(const records::RecordInfo& info) override {
        passing_ = Chosen(choice_, info);
        if (passing_) next_.BeginRecord(info);
    }
    void Characters(const char* p, std::size_t n) override {
        if (passing_) next_.Characters(p, n);
    }
    void EndRecord() override {
        if (passing_) next_.EndRecord();
    }

  private:
    const std::optional<RecordChoice>& choice_;
    records::SequenceSink& next_;
    bool passing_ = false;
};

}  // namespace

std::optional<RecordChoice> RecordOption(const ParsedArgs& parsed) {
    const std::optional<std::string> text = parsed.Last("record");
    if (!text) return std::nullopt;
    return RecordChoice{*text, ParseInteger(*text, 1, std::numeric_limits<int>::max())};
}

int ReadWalkRecords(const std::string& command, const std::string& path,
                    const std::optional<RecordChoice>& choice, records::SequenceSink& sink,
                    std::ostream& err) {
    const input::Opened opened = input::OpenInput(path);
    if (!opened) {
        err << "quorvel-cli: cannot read " << Quoted(path) << ": " << Escaped(opened.error) << "\n";
        return kExitUnreadable;
    }
    ChosenRecordSink chosen(choice, sink);
    const records::ReadReport report = records::ReadRecords(*opened.source, chosen);
    if (!report.error.empty()) {
        err << "quorvel-cli: cannot read " << Quoted(path) << ": " << Escaped(report.error) << "\n";
        return kExitUnreadable;
    }
    bool found = false;
    for (const records::RecordReport& record : report.records) {
        if (!Chosen(choice, record.info)) continue;
        found = true;
        if (!record.problem.empty())
            err << "quorvel-cli " << command << ": " << Quoted(path) << ": record "
                << Quoted(record.info.name) << ": " << record.problem << "\n";
    }
    if (!found && choice) {
        std::string names;
        for (std::size_t i = 0; i < report.records.size() && i < 10; ++i)
            names += (i ? ", " : "") + Quoted(report.records[i].info.name);
        if (report.records.size() > 10) names += ", ...";
        err << "quorvel-cli " << command << ": " << Quoted(path) << " has no record "
            << Quoted(choice->text) << " (its records: " << names << ")\n";
        return kExitUsage;
    }
    return kExitOk;
}

std::optional<std::string> BaseLetters(const std::string& text) {
    std::string letters;
    for (const char c : text) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != 'a' && lower != 'c' && lower != 'g' && lower != 't') return std::nullopt;
        if (letters.find(lower) == std::string::npos) letters += lower;
    }
    return letters;
}

std::string ShortestNumber(double value) {
    char text[32];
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
