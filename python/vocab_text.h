// A text counted as the vocab command counts it, as the text functions of the module hold it,
// and how its UTF-8 words go into numpy's fixed-width Unicode fields.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "analysis/vocab/power_law.h"
#include "analysis/vocab/vocab.h"

namespace pyquorvel {

struct VocabText {
    std::string file;
    analysis::VocabResult result;
    analysis::CollocationSpan span;  // Its node spelt as counted, when counted with a span.
    std::optional<analysis::PowerLawFit> law;  // The law of its counts, when fitted.
};

// The code points of well-formed UTF-8 `word`, into `out` (room for word.size() of them);
// returns how many.
std::size_t CodePoints(const std::string& word, char32_t* out);

// The code points in well-formed UTF-8 `word`: the width of its numpy Unicode field.
std::size_t Columns(const std::string& word);

}  // namespace pyquorvel
