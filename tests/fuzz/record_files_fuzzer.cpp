// Feeds arbitrary bytes, from memory, to the record files: each record streamed in order, and
// the same record indexed (on threads when the input is FASTA or holds one record, else line
// by line) and read back at any offset, must be the same bytes with the same report.
//
// Input: byte 0 picks the threads (1 to 8) and the chunk size (1 to 32 bytes); the rest is the
// file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "input/memory_source.h"
#include "records/record_files.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::string ReadAll(input::Source& source) {
    std::string bytes;
    char buffer[97];
    for (std::ptrdiff_t got; (got = source.Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

struct Record {
    std::string bytes;
    records::RecordReport report;
};

bool SameReport(const records::RecordReport& a, const records::RecordReport& b) {
    return a.info.name == b.info.name && a.info.index == b.info.index &&
           a.characters == b.characters && a.bases == b.bases && a.skipped == b.skipped &&
           a.problem == b.problem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int threads = 1 + data[0] % 8;
    const std::size_t chunk_bytes = 1 + data[0] / 8;

    std::vector<Record> streamed;
    {
        const auto input = input::MemorySource("fuzz", file);
        records::RecordFiles files(*input);
        if (!files.Start()) return 0;
        while (files.Next()) {
            Record record{ReadAll(*files.Stream()), {}};
            record.report = files.Report();
            streamed.push_back(std::move(record));
        }
        Check(!files.Failed(), "memory reads without a failure");
    }

    const auto input = input::MemorySource("fuzz", file);
    records::RecordFiles files(*input);
    Check(files.Start(), "the format is found again");
    std::size_t at = 0;
    while (files.Next()) {
        const bool on_threads = files.IndexOnThreads(threads, chunk_bytes);
        Check(on_threads || at == 0 || files.format() != records::Format::kFasta || file[0] != '>',
              "every record of a FASTA file that the first byte opens is read on threads");
        Check(!on_threads || streamed.size() == 1 || files.format() == records::Format::kFasta,
              "only a FASTA input of several records is read on threads");
        if (!on_threads) Check(files.Index(), "a record is indexed");
        Check(at < streamed.size(), "no more records indexed than streamed");
        const auto source = files.Open();
        const std::string& expected = streamed[at].bytes;
        Check(ReadAll(*source) == expected, "the indexed record reads as the streamed one");
        Check(SameReport(files.Report(), streamed[at].report), "the same report indexed");
        // Any piece read at an offset is the same piece.
        char piece[64];
        for (std::size_t offset = 0; offset < expected.size(); offset += 1 + offset % 13) {
            const std::size_t n = 1 + (offset * 7) % sizeof piece;
            const std::ptrdiff_t got = source->ReadAt(piece, n, static_cast<int64_t>(offset));
            Check(got > 0 && std::string(piece, static_cast<std::size_t>(got)) ==
                                 expected.substr(offset, static_cast<std::size_t>(got)),
                  "a piece read at an offset is that piece");
        }
        ++at;
    }
    Check(at == streamed.size(), "as many records indexed as streamed");
    return 0;
}
