// The shared reader of skew and dfa: a file whose identity moves while it is read gives no
// result, with the same message as the other commands.
#include "cli/walk_records.h"

#include <gtest/gtest.h>

#include <sstream>

#include "input/memory_source.h"

namespace {

// Memory that reports itself as a file of its own size, and as a longer one once it has been
// read to its end when `grows`: a file appended to while it was read.
class GrowingFile final : public input::Source {
  public:
    GrowingFile(const std::string& bytes, bool grows)
        : Source("big.fa"), bytes_(input::MemorySource("big.fa", bytes)), grows_(grows) {
        identity_ = {"big.fa", static_cast<int64_t>(bytes.size()), 1, 2, 3};
    }
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        const std::ptrdiff_t got = bytes_->Read(buffer, n);
        if (got == 0) ended_ = true;
        return got;
    }
    input::FileIdentity Identity() const override { return identity_; }
    input::FileIdentity CurrentIdentity() const override {
        input::FileIdentity now = identity_;
        if (grows_ && ended_) now.size += 5;
        return now;
    }

  private:
    std::unique_ptr<input::Source> bytes_;
    input::FileIdentity identity_;
    bool grows_;
    bool ended_ = false;
};

class CountingSink final : public records::SequenceSink {
  public:
    void BeginRecord(const records::RecordInfo&) override { ++records; }
    void Characters(const char*, std::size_t n) override { characters += n; }
    void EndRecord() override {}
    int records = 0;
    std::size_t characters = 0;
};

TEST(WalkRecords, AFileThatChangedWhileReadGivesNoResult) {
    struct Case {
        bool grows;
        std::optional<std::string> record;
        int code;
        bool whole;
        std::string err;
    };
    const std::string changed = "quorvel-cli: big.fa: changed while it was being read\n";
    for (const Case& c : {Case{false, {}, cli::kExitOk, true, ""},
                          Case{true, {}, cli::kExitUnreadable, false, changed},
                          Case{true, "two", cli::kExitUnreadable, false, changed}}) {
        SCOPED_TRACE(std::string(c.grows ? "grows" : "stays") + " " + c.record.value_or("all"));
        GrowingFile file(">one\nacgtacgt\n>two\nggcc\n", c.grows);
        cli::FileArguments args;
        args.command = "skew";
        args.files = {"big.fa"};
        args.record = c.record;
        CountingSink sink;
        std::ostringstream err;
        bool whole = !c.whole;
        EXPECT_EQ(cli::ReadWalkRecords(args, "big.fa", file, sink, err, whole), c.code);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(err.str(), c.err);
        // Every record was read before the change could be seen.
        EXPECT_EQ(sink.records, c.record ? 1 : 2);
    }
}

}  // namespace
