#include "analysis/walk/skew.h"

#include <algorithm>
#include <array>
#include <utility>

namespace analysis {
namespace {

constexpr unsigned char kOther = 4;

// a, c, g, t (either case) to 0..3; every other character to kOther.
constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> classes{};
    for (auto& c : classes) c = kOther;
    const char* const bases = "acgt";
    for (unsigned char b = 0; b < 4; ++b) {
        classes[static_cast<unsigned char>(bases[b])] = b;
        classes[static_cast<unsigned char>(bases[b] - 'a' + 'A')] = b;
    }
    return classes;
}
constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

bool OnlyBases(const std::string& letters) {
    return std::all_of(letters.begin(), letters.end(),
                       [](char c) { return c == 'a' || c == 'c' || c == 'g' || c == 't'; });
}

}  // namespace

std::string SkewOptionsError(const SkewOptions& options) {
    if (!OnlyBases(options.up))
        return "--up takes bases among a, c, g, t, not '" + options.up + "'";
    if (!OnlyBases(options.down))
        return "--down takes bases among a, c, g, t, not '" + options.down + "'";
    for (const char c : options.up)
        if (options.down.find(c) != std::string::npos)
            return std::string("--up and --down both name '") + c + "'";
    if (options.window < 1) return "--window must be at least 1";
    if (options.step < 1) return "--step must be at least 1";
    return {};
}

SkewAnalysis::SkewAnalysis(const SkewOptions& options, ResultHandler on_result)
    : options_(options),
      on_result_(std::move(on_result)),
      pieces_(
          options.threads, options.piece_chars,
          [this](const RecordPiece& piece) { return Sum(piece); },
          [this](PieceSums&& sums) { Take(std::move(sums)); }) {
    for (int b = 0; b < 4; ++b) {
        const char letter = "acgt"[b];
        direction_[b] = options_.up.find(letter) != std::string::npos     ? 1
                        : options_.down.find(letter) != std::string::npos ? -1
                                                                          : 0;
    }
}

void SkewAnalysis::BeginRecord(const records::RecordInfo& info) {
    result_ = SkewResult{};
    result_.record = info;
    position_ = 0;
    counts_ = Counts{};
    cum_ = 0;
    min_ = max_ = 0;
    min_position_ = max_position_ = 0;
    open_.clear();
    next_start_ = 1;
    head_.clear();
    handed_ = 0;
}

void SkewAnalysis::Characters(const char* p, std::size_t n) {
    const std::int64_t window = options_.window;
    if (options_.circular && handed_ < window) {
        const std::size_t kept = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(n), window - handed_));
        for (std::size_t i = 0; i < kept; ++i)
            head_.push_back(static_cast<char>(kClasses[static_cast<unsigned char>(p[i])]));
    }
    handed_ += static_cast<std::int64_t>(n);
    pieces_.Add(p, n);
}

SkewAnalysis::PieceSums SkewAnalysis::Sum(const RecordPiece& piece) const {
    const std::int64_t window = options_.window;
    const std::int64_t step = options_.step;
    PieceSums sums;
    sums.first = piece.first;
    const std::int64_t end = piece.first + static_cast<std::int64_t>(piece.chars.size());
    // The next positions after which a window may begin (a multiple of the step) or end (the
    // window past one).
    std::int64_t next_start = (piece.first / step + 1) * step;
    std::int64_t next_end =
        piece.first < window ? window : window + ((piece.first - window) / step + 1) * step;
    Counts counts;
    std::int64_t cum = 0, low = 0, high = 0, low_at = 0, high_at = 0;
    const char* p = piece.chars.data();
    std::int64_t position = piece.first;
    while (position < end) {
        const std::int64_t until = std::min({next_start, next_end, end});
        std::int64_t k = position - piece.first;
        for (; position < until; ++position, ++p) {
            ++k;
            const unsigned char c = kClasses[static_cast<unsigned char>(*p)];
            if (c != kOther) {
                ++counts.base[c];
                cum += direction_[c];
            }
            // Strict comparisons keep the first position of a repeated extreme; the first
            // character sets both.
            if (k == 1 || cum < low) low = cum, low_at = k;
            if (k == 1 || cum > high) high = cum, high_at = k;
        }
        sums.positions.push_back(position);
        sums.counts.push_back(counts);
        if (position == next_start) next_start += step;
        if (position == next_end) next_end += step;
    }
    sums.low = low, sums.low_at = low_at, sums.high = high, sums.high_at = high_at;
    return sums;
}

void SkewAnalysis::Take(PieceSums&& sums) {
    const Counts before = counts_;
    const std::int64_t cum_before = cum_;
    const std::int64_t position_before = position_;
    const auto set_counts = [&](const Counts& inside) {
        cum_ = 0;
        for (int b = 0; b < 4; ++b) {
            counts_.base[b] = before.base[b] + inside.base[b];
            cum_ += direction_[b] * inside.base[b];
        }
        cum_ += cum_before;
    };
    const std::int64_t end = sums.positions.back();
    std::size_t at = 0;
    for (;;) {
        WindowsAtPosition();
        if (position_ == end) break;
        std::int64_t next_event = next_start_ - 1;
        if (!open_.empty())
            next_event = std::min(next_event, open_.front().first - 1 + options_.window);
        const std::int64_t target = std::min(next_event, end);
        while (sums.positions[at] < target) ++at;
        position_ = target;
        set_counts(sums.counts[at]);
    }
    // The extremes over the record so far; the first character sets both.
    if (position_before == 0 || cum_before + sums.low < min_)
        min_ = cum_before + sums.low, min_position_ = position_before + sums.low_at;
    if (position_before == 0 || cum_before + sums.high > max_)
        max_ = cum_before + sums.high, max_position_ = position_before + sums.high_at;
}

void SkewAnalysis::WindowsAtPosition() {
    // Windows end and begin between characters: close those that end here, then open the
    // one whose first position is next.
    while (!open_.empty() && open_.front().first - 1 + options_.window == position_) {
        const auto& [start, before] = open_.front();
        AddWindow(start, before, counts_, options_.window, position_);
        open_.pop_front();
    }
    if (next_start_ - 1 == position_) {
        open_.emplace_back(next_start_, counts_);
        result_.walk.push_back(cum_);
        next_start_ += options_.step;
    }
}

void SkewAnalysis::AddWindow(std::int64_t start, const Counts& before_start, Counts inside,
                             std::int64_t covered, std::int64_t end) {
    SkewWindow w;
    w.start = start;
    w.end = end;
    std::int64_t* const fields[4] = {&w.a, &w.c, &w.g, &w.t};
    std::int64_t up = 0, down = 0, bases = 0;
    for (int b = 0; b < 4; ++b) {
        *fields[b] = inside.base[b] - before_start.base[b];
        bases += *fields[b];
        if (direction_[b] > 0) up += *fields[b];
        if (direction_[b] < 0) down += *fields[b];
    }
    w.other = covered - bases;
    if (up + down > 0) w.skew = static_cast<double>(up - down) / static_cast<double>(up + down);
    if (bases > 0) w.gc = static_cast<double>(w.g + w.c) / static_cast<double>(bases);
    result_.windows.push_back(w);
}

void SkewAnalysis::EndRecord() {
    pieces_.Finish();
    WindowsAtPosition();  // Close the windows that end at the last character.
    const std::int64_t length = position_;
    const std::int64_t window = options_.window;
    // The counts of the first r characters, for wrapped windows; r grows window by window.
    Counts head_counts;
    std::int64_t head_counted = 0;
    for (const auto& [start, before] : open_) {
        if (start > length) break;
        if (!options_.circular) {
            AddWindow(start, before, counts_, length - start + 1, length);
            continue;
        }
        // The rest of the window runs through whole copies of the record, then r characters.
        const std::int64_t rest = window - (length - start + 1);
        const std::int64_t copies = rest / length;
        const std::int64_t r = rest % length;
        if (r < head_counted)
            head_counts = Counts{}, head_counted = 0;  // Windows longer than the record.
        for (; head_counted < r; ++head_counted) {
            const unsigned char k = static_cast<unsigned char>(head_[head_counted]);
            if (k != kOther) ++head_counts.base[k];
        }
        Counts inside = counts_;
        for (int b = 0; b < 4; ++b)
            inside.base[b] += copies * counts_.base[b] + head_counts.base[b];
        AddWindow(start, before, inside, window, r == 0 ? length : r);
    }
    result_.length = length;
    if (length > 0) {
        result_.cumulative.min = min_;
        result_.cumulative.min_position = min_position_;
        result_.cumulative.max = max_;
        result_.cumulative.max_position = max_position_;
    }
    result_.cumulative.end = cum_;
    result_.walk.resize(result_.windows.size());  // Not the window that would start past the end.
    result_.walk.push_back(cum_);
    open_.clear();
    head_.clear();
    on_result_(std::move(result_));
}

}  // namespace analysis
