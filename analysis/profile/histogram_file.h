// Reads the count-of-counts histogram that the profile command fits: `kmers --histogram` as
// TSV (bare `c<TAB>n` lines, `#` lines aside; a blank or a space between the two numbers is
// taken too, as other k-mer counters write them) or as JSON (one object with "histogram"
// and "k"). One histogram a file, which must hold every overlapping word with both strands
// as one, since a profile's peaks sit at multiples of one coverage. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/kmers/kmer_summary.h"
#include "input/source.h"

namespace analysis {

struct HistogramInput {
    std::vector<HistogramBin> bins;            // Ascending counts, each once.
    std::optional<int> k;                      // The word length, when the file says it.
    std::optional<bool> canonical;             // Whether both strands counted as one, when said.
    std::optional<int64_t> step;               // The step between counted words, when said.
};

// The first bytes of a file that tell a histogram from sequences.
inline constexpr std::size_t kHistogramHeadBytes = std::size_t{1} << 16;

// Reads up to `limit` more bytes of `source` onto the end of `text`; false on a read error
// (the source's Error() says why).
bool ReadMore(input::Source& source, std::string& text, std::size_t limit);

// True when `head`, the first bytes of a file, begins a histogram rather than sequences.
bool LooksLikeHistogram(std::string_view head);

// Reads the rest of the histogram file `source`, whose first bytes `text` holds, into `input`
// and checks that its words were counted as a profile needs them; why it cannot be profiled
// (a read error, a wrong line, other counting), or nothing.
std::optional<std::string> ReadHistogramFile(input::Source& source, std::string& text,
                                             HistogramInput& input);

// Reads the histogram in `text` into `input`; why it cannot, or nothing.
std::optional<std::string> ReadHistogram(const std::string& text, HistogramInput& input);

}  // namespace analysis
