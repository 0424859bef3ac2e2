// Base skew of each record in windows, and the cumulative walk at base resolution: where it
// is lowest and highest (for GC skew, the replication origin and terminus of a bacterial
// chromosome). Positions are 1-based over every sequence character of the record; only
// A, C, G and T (either case) step. Streaming: memory grows with the number of windows, plus
// the first window's characters when windows wrap. The characters are summed in pieces on
// `threads` threads (base counts where windows begin and end, the walk's extremes), and the
// sums are combined in file order, so the result is the same for any number. No Qt.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/walk/ordered_pieces.h"
#include "records/sequence_sink.h"

namespace analysis {

struct SkewOptions {
    std::string up = "g";    // Bases counted as up: lower-case letters among a, c, g, t.
    std::string down = "c";  // Bases counted as down; disjoint from `up`.
    std::int64_t window = 10000;
    std::int64_t step = 10000;
    bool circular = false;  // A window running past the end is completed from the start.
    unsigned threads = 1;   // Threads that sum the characters.
    // Characters summed at a time; tests set a few to put piece ends everywhere.
    std::size_t piece_chars = std::size_t{1} << 20;
};

// Why a set of options cannot be used, in the command line's words; empty when they can.
std::string SkewOptionsError(const SkewOptions& options);

struct SkewWindow {
    std::int64_t start = 0;  // First position.
    std::int64_t end = 0;    // Last position; below `start` when the window wraps.
    std::int64_t a = 0, c = 0, g = 0, t = 0, other = 0;
    std::optional<double> skew;  // (up - down) / (up + down); none when both are 0.
    std::optional<double> gc;    // (g + c) / (a + c + g + t); none when that is 0.
};

// The walk cum(k) = sum over positions i <= k of +1 (up), -1 (down), 0 (anything else).
struct SkewCumulative {
    // The lowest and highest cum(k) over k = 1..length and the first k that reaches each;
    // none for an empty record.
    std::optional<std::int64_t> min, min_position, max, max_position;
    std::int64_t end = 0;  // cum(length).
};

struct SkewResult {
    records::RecordInfo record;
    std::int64_t length = 0;  // Sequence characters of the record.
    std::vector<SkewWindow> windows;
    SkewCumulative cumulative;
    // cum(start - 1) of every window, then cum(length): the walk at the windows' step, as
    // pictures draw it.
    std::vector<std::int64_t> walk;
};

// A sink that computes one SkewResult per record and hands it on when the record ends.
class SkewAnalysis : public records::SequenceSink {
  public:
    using ResultHandler = std::function<void(SkewResult&&)>;
    // Requires SkewOptionsError(options) to be empty.
    SkewAnalysis(const SkewOptions& options, ResultHandler on_result);

    void BeginRecord(const records::RecordInfo& info) override;
    void Characters(const char* p, std::size_t n) override;
    void EndRecord() override;

    // Counts of a, c, g, t over positions 1..k; "other" follows from k.
    struct Counts {
        std::int64_t base[4] = {0, 0, 0, 0};
    };
    // What one piece of a record sums to. Windows begin and end only after a multiple of the
    // step, or of the step plus the window: the counts over the piece's first characters are
    // kept at each such position inside it, and at its end.
    struct PieceSums {
        std::int64_t first = 0;               // Characters of the record before the piece.
        std::vector<std::int64_t> positions;  // Ascending, the piece's end last.
        std::vector<Counts> counts;           // Over the piece's characters up to each.
        // The walk over the piece's first k characters, k = 1..length: its lowest and
        // highest values, each with the first k that reaches it.
        std::int64_t low = 0, low_at = 0, high = 0, high_at = 0;
    };

  private:
    PieceSums Sum(const RecordPiece& piece) const;
    // Goes on after the piece's characters: the windows that begin and end in it, and the
    // walk's extremes.
    void Take(PieceSums&& sums);
    // Closes the windows that end at position_ and opens the one that begins after it.
    void WindowsAtPosition();
    void AddWindow(std::int64_t start, const Counts& before_start, Counts inside,
                   std::int64_t covered, std::int64_t end);
    Counts PrefixOfStart(std::int64_t k);

    SkewOptions options_;
    ResultHandler on_result_;
    signed char direction_[4];  // +1 up, -1 down, 0 neutral, for a, c, g, t.

    SkewResult result_;
    std::int64_t position_ = 0;  // Characters seen so far in the record.
    Counts counts_;              // Over positions 1..position_.
    std::int64_t cum_ = 0;
    std::int64_t min_ = 0, min_position_ = 0, max_ = 0, max_position_ = 0;
    // Windows begun and not yet complete, oldest first, each with the counts before its start.
    std::deque<std::pair<std::int64_t, Counts>> open_;
    std::int64_t next_start_ = 1;  // Start of the next window to open.
    std::string head_;             // Class codes of the first `window` characters (wrapping).
    std::int64_t handed_ = 0;      // Characters of the record handed to pieces_.
    OrderedPieces<PieceSums> pieces_;
};

}  // namespace analysis
