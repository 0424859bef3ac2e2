// Google Benchmark timings of the two documents' computations, headless, on files that the
// benchmark writes itself into the system's temporary folder (removed at the end):
//     build/bench/document_bench [--benchmark_filter=...]
// A GenBank file of ten million random bases in the usual layout, and an English-like text of
// a few million words. The whole-program timings against standard tools are the scripts
// sequence_bench.py and words_bench.py beside this file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "sequence/dnadoc.h"
#include "text/txtdoc.h"

namespace {

constexpr int kBases = 10'000'000;
constexpr int kWords = 3'000'000;

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("quorvel-bench-" + std::to_string(::getpid()) + "-" + name);
}

// Numbered lines of 60 bases in six groups of ten, after a short header and ORIGIN.
std::string WriteSequenceFile() {
    const std::filesystem::path path = TempFile("sequence.dna");
    std::ofstream out(path, std::ios::binary);
    out << "LOCUS       BENCH  " << kBases << " bp    DNA     linear   SYN\nORIGIN\n";
    std::mt19937 random(2026);
    char line[128];
    for (int first = 1; first <= kBases; first += 60) {
        int length = std::snprintf(line, sizeof line, "%9d", first);
        for (int i = 0; i < 60 && first + i <= kBases; ++i) {
            if (i % 10 == 0) line[length++] = ' ';
            line[length++] = "acgt"[random() & 3];
        }
        line[length++] = '\n';
        out.write(line, length);
    }
    out << "//\n";
    return path.string();
}

// Words drawn with Zipf-like weights from a vocabulary of made-up words, with capitals and
// punctuation now and then.
std::string WriteTextFile() {
    const std::filesystem::path path = TempFile("text.txt");
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < kWords; ++i) {
        // Rank about 1 / u: a heavy head and a long tail of rare words.
        const auto rank = static_cast<std::uint32_t>(1.0 / (unit(random) + 1e-6));
        std::string word;
        for (std::uint32_t r = rank; r > 0 || word.empty(); r /= 26) word += char('a' + r % 26);
        if (i % 17 == 0) word[0] = static_cast<char>(word[0] - 32);
        out << word << (i % 13 == 0 ? ", " : i % 29 == 0 ? ".\n" : " ");
    }
    return path.string();
}

const std::string& SequenceFile() {
    static const std::string path = WriteSequenceFile();
    return path;
}

const std::string& TextFile() {
    static const std::string path = WriteTextFile();
    return path;
}

void BM_WordTable(benchmark::State& state) {
    CDnaDoc doc;
    doc.OldFileName = SequenceFile();
    doc.m_Length = static_cast<uint16_t>(state.range(0));
    doc.threads = static_cast<int>(state.range(1));  // 0: every core.
    for (auto _ : state) {
        doc.ReadFileTable();
        benchmark::DoNotOptimize(doc.sort_arr[0].app);
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(SequenceFile()));
}
BENCHMARK(BM_WordTable)
    ->ArgsProduct({{3, 6}, {1, 2, 4, 8, 0}})
    ->ArgNames({"L", "threads"})
    ->Unit(benchmark::kMillisecond);

void BM_FreshWalk(benchmark::State& state) {
    CDnaDoc doc;
    doc.OldFileName = SequenceFile();
    for (auto _ : state) {
        doc.flag_eq_file = 0;
        doc.ReadFileGraph();
        benchmark::DoNotOptimize(doc.max_step);
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(SequenceFile()));
}
BENCHMARK(BM_FreshWalk)->Unit(benchmark::kMillisecond);

void BM_ZoomToSecondHalf(benchmark::State& state) {
    CDnaDoc doc;
    doc.OldFileName = SequenceFile();
    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
    const int32_t last = doc.init_max_num;
    for (auto _ : state) {
        doc.min_num = last / 2 + 1;
        doc.max_num = last;
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
        benchmark::DoNotOptimize(doc.max_step);
    }
}
BENCHMARK(BM_ZoomToSecondHalf)->Unit(benchmark::kMillisecond);

void BM_TextWords(benchmark::State& state) {
    CTxtDoc doc;
    doc.m_FileName = TextFile();
    for (auto _ : state) {
        doc.ReadFile();
        benchmark::DoNotOptimize(doc.array_names[0].app);
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(TextFile()));
}
BENCHMARK(BM_TextWords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(TempFile("sequence.dna"));
    std::filesystem::remove(TempFile("text.txt"));
    return 0;
}
