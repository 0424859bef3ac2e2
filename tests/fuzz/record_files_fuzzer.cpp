// Feeds arbitrary bytes, from memory, to the record files: each record streamed in order, and
// the same record indexed (on threads when the input is FASTA or holds one record, else line
// by line) and read back at any offset, must be the same bytes with the same report. A
// GenBank input is also indexed as a reader reads it in order, and as threads take its
// chunks: one record found so is the streamed one, and the chunks tile its sequence lines.
// Malformed content stops both readings at the same record with the same fault.
//
// Input: byte 0 picks the threads (1 to 8) and the chunk size (1 to 32 bytes); the rest is the
// file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/memory_source.h"
#include "records/in_order_genbank_index.h"
#include "records/record_files.h"
#include "tests/support/read_all.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::string ReadAll(input::Source& source) { return test_support::ReadAll(source, 97); }

struct Record {
    std::string bytes;
    records::RecordReport report;
};

bool SameReport(const records::RecordReport& a, const records::RecordReport& b) {
    return a.info.name == b.info.name && a.info.index == b.info.index &&
           a.characters == b.characters && a.bases == b.bases && a.skipped == b.skipped &&
           a.problem == b.problem;
}

// A GenBank input indexed from a reading of its first record's source in order, and from
// its chunks as `threads` threads take them.
void CheckIndexedAsRead(const std::string& file, const std::vector<Record>& streamed, int threads,
                        std::size_t chunk_bytes) {
    const bool one = streamed.size() == 1;
    {
        const auto input = input::MemorySource("fuzz", file);
        records::RecordFiles files(*input);
        if (!files.Start() || !files.Next() || !files.IndexWhileRead()) return;
        const std::string bytes = ReadAll(*files.Open());
        const bool single = files.FinishIndexWhileRead();
        if (file.size() <= records::InOrderGenBankIndex::kMostLineBytes)
            Check(single == one, "a reading in order finds one record exactly when there is one");
        if (single) {
            Check(bytes == streamed[0].bytes, "the record read in order is the streamed one");
            Check(SameReport(files.Report(), streamed[0].report), "the same report read in order");
        }
    }
    const auto input = input::MemorySource("fuzz", file);
    records::RecordFiles files(*input);
    if (!files.Start() || !files.Next() || !files.IndexWhileCounted(threads, chunk_bytes)) return;
    std::mutex mutex;
    std::map<std::size_t, std::pair<int64_t, std::string>> pieces;
    std::vector<std::thread> takers;
    for (int t = 0; t < threads; ++t) {
        takers.emplace_back([&] {
            for (records::SingleGenBankChunks::Piece piece; files.CountingChunks()->Next(piece);) {
                const std::lock_guard lock(mutex);
                pieces[piece.index] = {piece.start.offset, std::string(piece.bytes, piece.size)};
            }
        });
    }
    for (std::thread& taker : takers) taker.join();
    const bool single = files.FinishIndexWhileCounted();
    Check(single == one, "the chunks find one record exactly when there is one");
    if (!single) return;
    Check(SameReport(files.Report(), streamed[0].report), "the same report from the chunks");
    std::string tiled;
    const int64_t first = pieces.empty() ? 0 : pieces.begin()->second.first;
    for (const auto& [index, piece] : pieces) {
        Check(piece.first == first + static_cast<int64_t>(tiled.size()), "chunks follow on");
        tiled += piece.second;
    }
    const int64_t stop =
        files.CountingRest() ? files.CountingRest()->offset : static_cast<int64_t>(file.size());
    Check(pieces.empty() || tiled == file.substr(static_cast<std::size_t>(first),
                                                 static_cast<std::size_t>(stop - first)),
          "the chunks tile the sequence lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int threads = 1 + data[0] % 8;
    const std::size_t chunk_bytes = 1 + data[0] / 8;

    std::vector<Record> streamed;
    // Reading memory never fails; malformed content (a FASTQ read whose lines disagree) stops
    // the reading at the record that holds it, which must then fail the same way indexed.
    bool malformed = false;
    std::string fault;
    {
        const auto input = input::MemorySource("fuzz", file);
        records::RecordFiles files(*input);
        if (!files.Start()) return 0;
        while (files.Next()) {
            Record record{ReadAll(*files.Stream()), {}};
            record.report = files.Report();
            streamed.push_back(std::move(record));
        }
        malformed = files.Malformed();
        fault = files.Error();
        Check(!files.Failed() || malformed, "memory reads without a failure");
    }

    CheckIndexedAsRead(file, streamed, threads, chunk_bytes);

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
        if (!on_threads && !files.Index()) {
            Check(malformed && at + 1 == streamed.size() && files.Malformed() &&
                      files.Error() == fault,
                  "only the malformed record fails to index, with the fault it had streamed");
            return 0;
        }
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
    Check(files.Malformed() == malformed && (!malformed || files.Error() == fault),
          "the fault found indexed is the one found streamed");
    return 0;
}
