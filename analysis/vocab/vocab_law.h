// The law that a vocabulary's counts follow, fitted to the counts of its types (vocab --fit),
// and the curves its picture draws. No Qt.
#pragma once

#include <utility>
#include <vector>

#include "analysis/vocab/power_law.h"
#include "analysis/vocab/power_law_curves.h"
#include "analysis/vocab/vocab.h"

namespace analysis {

// Fits the law of the counts of `result`'s types, every type once.
PowerLawFit FitVocabularyLaw(const VocabResult& result, const PowerLawOptions& options);

// What the picture of `fit` shows: P(X >= x) of the counts as seen, and of each fitted law.
struct LawCurves {
    std::vector<std::pair<double, double>> observed;
    std::vector<SurvivalCurve> fitted;
};
LawCurves VocabularyLawCurves(const VocabResult& result, const PowerLawFit& fit);

}  // namespace analysis
