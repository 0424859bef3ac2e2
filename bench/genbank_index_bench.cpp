// Google Benchmark timings of the pass that counts the sequence lines of a one-record GenBank
// input before its words are counted:
//     build/bench/genbank_index_bench [FILE] [--benchmark_filter=...]
// CountUsualLines over numbered lines held in memory (plain a/c/g/t, and the same with an n in
// every hundredth, tenth, third and every line), and, when FILE is given, the whole pass over
// that file on one thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "input/file_source.h"
#include "records/group_line.h"
#include "records/single_genbank_record.h"

namespace {

constexpr int kBases = 64'000'000;

// Numbered lines of 60 bases in six groups of ten; an n in every `n_every`th line (0: none).
std::string UsualLines(int n_every) {
    std::string text;
    text.reserve(kBases / 60 * 76);
    std::mt19937 random(2026);
    char line[128];
    int lines = 0;
    for (int first = 1; first <= kBases; first += 60) {
        int length = std::snprintf(line, sizeof line, "%9d", first);
        for (int i = 0; i < 60; ++i) {
            if (i % 10 == 0) line[length++] = ' ';
            line[length++] = "acgt"[random() & 3];
        }
        if (n_every > 0 && ++lines % n_every == 0) line[length - 7] = 'n';
        line[length++] = '\n';
        text.append(line, static_cast<std::size_t>(length));
    }
    return text;
}

void CountUsualLinesInMemory(benchmark::State& state) {
    const std::string text = UsualLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        records::LetterCounts counts;
        const char* const stop =
            records::CountUsualLines(text.data(), text.data() + text.size(), counts);
        if (stop != text.data() + text.size()) state.SkipWithError("stopped early");
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(CountUsualLinesInMemory)
    ->Arg(0)
    ->Arg(100)
    ->Arg(10)
    ->Arg(3)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void SingleRecordIndex(benchmark::State& state, const std::string& path) {
    int64_t size = 0;
    for (auto _ : state) {
        input::Opened opened = input::OpenFile(path);
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        size = opened.source->Identity().size;
        std::string error;
        const auto record = records::ReadSingleGenBankRecord(*opened.source, 0, size, 1, error);
        if (!record) state.SkipWithError(error.empty() ? "more than one record" : error.c_str());
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        benchmark::RegisterBenchmark("SingleRecordIndex", SingleRecordIndex, std::string(argv[1]))
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
