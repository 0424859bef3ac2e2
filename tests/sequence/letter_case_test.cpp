// Upper-case bases are the same bases as lower-case ones: a file whose sequence section mixes
// cases gives exactly the table, walk and zooms of its lower-case copy.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "sequence/dnadoc.h"
#include "sequence_files.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every character of `bases`, upper case where `upper(i)` says so.
template <class Rule>
std::string Cased(const std::string& bases, Rule upper) {
    std::string text = bases;
    for (size_t i = 0; i < text.size(); ++i)
        if (upper(i))
            text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return text;
}

std::string SomeBases(size_t count) {
    std::string bases;
    unsigned state = 12345;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const unsigned r = (state >> 16) % 50;
        bases += r == 0 ? 'n' : r == 1 ? 'r' : "acgt"[r % 4];
    }
    return bases;
}

struct Results {
    std::vector<std::vector<std::pair<std::string, int32_t>>> tables;  // L = 3 to 6.
    std::vector<std::vector<int64_t>> walks;  // Bounds, base and points of each walk.
    friend bool operator==(const Results&, const Results&) = default;
};

std::vector<int64_t> WalkOf(const CDnaDoc& doc) {
    std::vector<int64_t> walk = {doc.min_num, doc.max_num,  doc.scale,        doc.max_array,
                                 doc.base,    doc.max_step, doc.init_min_num, doc.init_max_num};
    for (int i = 0; i < doc.max_array; ++i) walk.push_back(doc.step[i]);
    return walk;
}

Results ResultsOf(const std::string& path) {
    Results results;
    CDnaDoc doc;
    doc.OldFileName = path;
    for (uint16_t length = 3; length <= 6; ++length) {
        doc.m_Length = length;
        doc.ReadFileTable();
        auto& rows = results.tables.emplace_back();
        for (int i = 0; i < doc.limit_array; ++i)
            rows.emplace_back(doc.sort_arr[i].dna, doc.sort_arr[i].app);
    }
    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
    results.walks.push_back(WalkOf(doc));
    for (const auto& [first, last] : {std::pair{1, 59}, {60, 61}, {95, 700}, {333, 2000}}) {
        doc.min_num = first;
        doc.max_num = last;
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
        results.walks.push_back(WalkOf(doc));
    }
    return results;
}

struct CaseRule {
    const char* name;
    bool (*upper)(size_t index);
    friend void PrintTo(const CaseRule& rule, std::ostream* out) { *out << rule.name; }
};

class LetterCase : public testing::TestWithParam<CaseRule> {};

TEST_P(LetterCase, MixedCaseFileEqualsItsLowerCaseCopy) {
    const std::string bases = SomeBases(1900);
    const std::string cased = Cased(bases, GetParam().upper);
    ASSERT_NE(cased, bases);
    const std::string mixed = test_files::GenBank(cased);
    // Only the sequence section is folded: the header keeps its upper-case keywords.
    const std::string lower = test_files::GenBank(Lower(cased));
    const std::string name = GetParam().name;
    const Results expected = ResultsOf(test_files::Write(name + "_lower.dna", lower));
    EXPECT_GT(expected.tables[0][0].second, 0);
    EXPECT_GT(expected.walks[0][1], 1800);
    EXPECT_EQ(ResultsOf(test_files::Write(std::string(GetParam().name) + ".dna", mixed)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LetterCase,
    testing::Values(CaseRule{"all_upper", [](size_t) { return true; }},
                    // Every group begins with an upper-case letter, and ends in lower case.
                    CaseRule{"group_starts_upper", [](size_t i) { return i % 10 < 3; }},
                    // Every group begins in lower case and goes on in upper case.
                    CaseRule{"group_ends_upper", [](size_t i) { return i % 10 >= 4; }},
                    CaseRule{"runs_of_upper", [](size_t i) { return i / 37 % 2 == 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
