// Times the line scans of the sequence document on lines of the usual layout (a number, then
// six groups of ten bases), held in memory, as the document's reader calls them: per line,
// from its first group to its line feed. Bytes per second count the whole lines.
//
//     line_scan_bench [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sequence/line_scan.h"

namespace {

// About 4 MB of lines, and the offset of each line's first group.
struct Lines {
    std::string text;
    std::vector<std::size_t> starts;
    Lines() {
        std::mt19937 random(5);
        for (int line = 0; line < 55000; ++line) {
            const std::string number = std::to_string(1 + 60 * line);
            text += std::string(9 - number.size(), ' ') + number + ' ';
            starts.push_back(text.size());
            for (int group = 0; group < 6; ++group) {
                for (int base = 0; base < 10; ++base) text += "acgt"[random() % 4];
                text += group < 5 ? ' ' : '\n';
            }
        }
    }
};

const Lines& TheLines() {
    static const Lines lines;
    return lines;
}

void Finish(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(TheLines().text.size()));
}

void GroupsLineEnd(benchmark::State& state) {
    const Lines& lines = TheLines();
    const char* const end = lines.text.data() + lines.text.size();
    for (auto _ : state)
        for (const std::size_t start : lines.starts)
            benchmark::DoNotOptimize(line_scan::GroupsLineEnd(lines.text.data() + start, end));
    Finish(state);
}
BENCHMARK(GroupsLineEnd);

// The walk's calls: the line's end, then its characters.
void CountCharacters(benchmark::State& state) {
    const Lines& lines = TheLines();
    const char* const end = lines.text.data() + lines.text.size();
    int64_t chars = 0;
    for (auto _ : state) {
        for (const std::size_t start : lines.starts) {
            const char* const p = lines.text.data() + start;
            chars += line_scan::CountCharacters(p, line_scan::GroupsLineEnd(p, end)).chars;
        }
        benchmark::DoNotOptimize(chars);
    }
    Finish(state);
}
BENCHMARK(CountCharacters);

void CountBases(benchmark::State& state) {
    const Lines& lines = TheLines();
    const char* const end = lines.text.data() + lines.text.size();
    int64_t bases = 0;
    for (auto _ : state) {
        for (const std::size_t start : lines.starts) {
            const char* const p = lines.text.data() + start;
            bases += line_scan::CountBases(p, line_scan::GroupsLineEnd(p, end));
        }
        benchmark::DoNotOptimize(bases);
    }
    Finish(state);
}
BENCHMARK(CountBases);

// The table's calls, for words of state.range(0) bases: the line's end, then its words.
void TileWords(benchmark::State& state) {
    const Lines& lines = TheLines();
    const char* const end = lines.text.data() + lines.text.size();
    line_scan::Tiling tiling;
    tiling.word_bits = 2 * static_cast<unsigned>(state.range(0));
    std::vector<int64_t> counts((std::size_t{1} << tiling.word_bits) * 4);
    for (auto _ : state) {
        for (const std::size_t start : lines.starts) {
            const char* const p = lines.text.data() + start;
            line_scan::TileWords(p, line_scan::GroupsLineEnd(p, end), counts.data(), tiling);
        }
        benchmark::DoNotOptimize(counts.data());
    }
    Finish(state);
}
BENCHMARK(TileWords)->DenseRange(3, 6);

// The same in one call per line.
void TileLine(benchmark::State& state) {
    const Lines& lines = TheLines();
    const char* const end = lines.text.data() + lines.text.size();
    line_scan::Tiling tiling;
    tiling.word_bits = 2 * static_cast<unsigned>(state.range(0));
    std::vector<int64_t> counts((std::size_t{1} << tiling.word_bits) * 4);
    for (auto _ : state) {
        for (const std::size_t start : lines.starts)
            line_scan::TileLine(lines.text.data() + start, end, counts.data(), tiling);
        benchmark::DoNotOptimize(counts.data());
    }
    Finish(state);
}
BENCHMARK(TileLine)->DenseRange(3, 6);

}  // namespace

BENCHMARK_MAIN();
