#include "analysis/vocab/vocab_law.h"

#include <cstdint>

namespace analysis {
namespace {

std::vector<CountFrequency> TypeCounts(const VocabResult& result) {
    std::vector<std::uint64_t> counts;
    counts.reserve(result.rows.size());
    for (const VocabRow& row : result.rows) counts.push_back(row.count);
    return CountDistribution(std::move(counts));
}

}  // namespace

PowerLawFit FitVocabularyLaw(const VocabResult& result, const PowerLawOptions& options) {
    return FitPowerLaw(TypeCounts(result), options);
}

LawCurves VocabularyLawCurves(const VocabResult& result, const PowerLawFit& fit) {
    const std::vector<CountFrequency> counts = TypeCounts(result);
    return {ObservedSurvival(counts), FittedSurvival(counts, fit)};
}

}  // namespace analysis
