// The walk summed on several threads, or on one in small chunks, gives exactly the one-thread
// walk, and the one scan that a trace makes, wherever the chunks end: inside a group, between a
// number and its group, inside a CR LF, at the end bound, at a block boundary and at the last
// block, on regular and irregular files, for fresh walks and zooms (reversed ones and ones beyond
// the data included), with the lines marked on the way.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "input/file_source.h"
#include "platform/trace.h"
#include "sequence/dnadoc.h"
#include "sequence/parallel_walk.h"
#include "sequence_files.h"

namespace {

// Everything a walk leaves in the document.
struct WalkState {
    std::vector<int64_t> values;
    std::vector<int64_t> marks;
    friend bool operator==(const WalkState&, const WalkState&) = default;
};

std::ostream& operator<<(std::ostream& out, const WalkState& state) {
    for (const int64_t v : state.values) out << v << ' ';
    out << "| " << state.marks.size() / 4 << " marks";
    return out;
}

WalkState StateOf(const CDnaDoc& doc) {
    WalkState state;
    for (const int64_t value :
         {int64_t{doc.min_num}, int64_t{doc.max_num}, int64_t{doc.init_min_num},
          int64_t{doc.init_max_num}, int64_t{doc.scale}, int64_t{doc.max_array}, int64_t{doc.base},
          int64_t{doc.max_step}, int64_t{doc.num}, doc.start, doc.end})
        state.values.push_back(value);
    for (int i = 0; i <= std::min<int64_t>(doc.max_array + 1, CDnaDoc::kEntries - 1); ++i)
        state.values.push_back(doc.step[static_cast<size_t>(std::max(i, 0))]);
    for (const CDnaDoc::LineMark& mark : doc.LineMarks())
        for (const int64_t value :
             {int64_t{mark.number}, mark.offset, mark.chars_before, mark.level_before})
            state.marks.push_back(value);
    return state;
}

// A fresh walk, then the zooms in order, each zoom's state after it.
std::vector<WalkState> Walks(const std::string& path, int threads, size_t chunk_bytes,
                             const std::vector<std::pair<int32_t, int32_t>>& zooms) {
    CDnaDoc doc;
    doc.threads = threads;
    doc.chunk_bytes = chunk_bytes;
    doc.marked_lines = 3;
    doc.OldFileName = path;
    std::vector<WalkState> states;
    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
    states.push_back(StateOf(doc));
    for (const auto& [first, last] : zooms) {
        doc.min_num = first;
        doc.max_num = last;
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
        states.push_back(StateOf(doc));
    }
    return states;
}

std::string Bases(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bases;
    for (size_t i = 0; i < count; ++i) bases += "acgtacgtacgtacgn"[random() % 16];
    return bases;
}

// Lines out of order, lines without numbers, a number alone on its line before its groups,
// tokens read as groups only after a number (on the next line too), upper case, NUL, Ctrl-Z and CR
// LF.
std::string Irregular(unsigned seed) {
    std::mt19937 random(seed);
    std::string text = "LOCUS x\nORIGIN\n        1 acg";
    for (int line = 0, number = 61; line < 40; ++line, number += 60) {
        switch (random() % 10) {
            case 0:
                text += "    " + std::to_string(number / 3) + " ";
                break;
            case 1:
                text += "   ";
                break;
            case 2:
                text += std::to_string(number) + "\n  ";
                break;
            case 3:
                text += std::to_string(number) + " !x% 7 ";
                break;
            case 4:
                text += "!y " + std::to_string(number) + " ";
                break;
            default:
                text += std::to_string(number) + " ";
                break;
        }
        const std::string bases = Bases(random() % 40, random());
        for (size_t g = 0; g < bases.size(); g += 7) text += bases.substr(g, 7) + " ";
        if (line % 5 == 1) text += "ACGTN ";
        if (line % 7 == 2) text += std::string("a\0c\x1a", 4) + " ";
        text += line % 3 == 0 ? "\r\n" : "\n";
    }
    return text + "//\n";
}

// Lines numbered far below the characters they hold: the walk stops at its last block.
std::string Lagging() {
    std::string text = "ORIGIN\n";
    for (int line = 0; line < 30; ++line)
        text += std::to_string(1 + line * 20) + " " + Bases(60, line) + "\n";
    return text;
}

// Lines that end with a number, each followed by a line whose first token is read as a
// group only because of it (and as a number otherwise), then a numbered line.
std::string EndingInNumbers() {
    std::string text = "ORIGIN\n1 acgt\n";
    // Enough lines that blocks are long, and close after the first numbered line of a chunk.
    for (int line = 0; line < 300; ++line) {
        text += std::to_string(61 + 60 * line) + " " + Bases(12 + line % 9, 100 + line) + " " +
                std::to_string(line % 7) + "\n";
        text += "%" + Bases(1 + line % 4, 200 + line) + " " + Bases(5, 300 + line) + "\n";
    }
    return text + "//\n";
}

TEST(WalkThreads, SameWalkOnAnyNumberOfThreadsAndChunks) {
    const std::vector<std::pair<int32_t, int32_t>> zooms = {
        {1, 100}, {77, 650}, {301, 302}, {59, 61}, {640, 9},   {2000, 3000},
        {1, 1},   {5, 900},  {61, 61},   {120, 1}, {400, 401}, {1, 5000}};
    const std::pair<const char*, std::string> files[] = {
        {"regular", test_files::GenBank(Bases(1500, 1))},
        {"crlf", test_files::GenBank(Bases(700, 2), 50, 7, "\r\n")},
        {"one group a line", test_files::GenBank(Bases(400, 3), 10, 10)},
        {"irregular", Irregular(4)},
        {"irregular again", Irregular(5)},
        {"lagging numbers", Lagging()},
        {"no final line feed", "ORIGIN\n1 acgtt\n6 ggca"},
        {"tokens after a lone number",
         "ORIGIN\n1 acgt\n61\n!z 9\n*w acgtacgt\n121 ccc !q\n7 gg\n!r\n"},
        {"lines that end with a number", EndingInNumbers()},
    };
    for (const auto& [name, content] : files) {
        const std::string path = test_files::Write("threads.dna", content);
        const std::vector<WalkState> one = Walks(path, 1, 1 << 20, zooms);
        // The trace names characters in file order: its walk reads the file in one scan.
        SetTraceSink([](std::string_view) {});
        const std::vector<WalkState> traced = Walks(path, 7, 1 << 20, zooms);
        SetTraceSink(nullptr);
        ASSERT_EQ(traced, one) << name << ", traced";
        for (const size_t chunk : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 400, 1 << 20}) {
            for (const int threads : {7, 1}) {
                const std::vector<WalkState> many = Walks(path, threads, chunk, zooms);
                ASSERT_EQ(many.size(), one.size());
                for (size_t w = 0; w < one.size(); ++w)
                    ASSERT_EQ(many[w], one[w]) << name << ", " << threads << " threads, chunks of "
                                               << chunk << ", walk " << w;
            }
        }
    }
}

// Every chunk up to the end bound is summed on the threads, however the threads meet the
// chunks: none is left to the caller's scan but those at the end.
TEST(WalkThreads, TheThreadsSumEveryChunkBeforeTheEnd) {
    std::string text;
    for (int line = 0; line < 2000; ++line)
        text += std::to_string(1 + 60 * line) + " " + Bases(60, 7 + line) + "\n";
    const std::string path = test_files::Write("every_chunk.dna", text);
    for (int run = 0; run < 20; ++run) {
        ByteStream stream;
        ASSERT_TRUE(stream.Open(input::OpenFile(path).source));
        parallel_walk::Request request;
        request.end = std::numeric_limits<int64_t>::max();
        request.scale = 1000;
        request.chars_limit = std::numeric_limits<int64_t>::max();
        request.steps = {1, 1, -1, -1, 0, 0, 0, 0};
        request.threads = 8;
        request.chunk_bytes = 256;
        const parallel_walk::Summed summed = parallel_walk::Sum(stream, request);
        ASSERT_EQ(summed.resume_offset, static_cast<int64_t>(text.size())) << "run " << run;
        EXPECT_EQ(summed.chars, 2000 * 60);
        EXPECT_EQ(summed.lines, 2000);
    }
}

}  // namespace
