#include "records/chunk_segments.h"

#include <cstring>
#include <string_view>

#include "records/record_scanner.h"
#include "records/sequence_filters.h"

namespace records {
namespace {

// The name an EMBL ID line gives: its second token without the semicolons that end it.
std::string_view EmblName(std::string_view line) {
    std::string_view name = SecondToken(line);
    while (!name.empty() && name.back() == ';') name.remove_suffix(1);
    return name;
}

// A filter that goes on reading where `filter` stands at the start of a line, with no counts.
GroupFilter Continued(const GroupFilter& filter) { return GroupFilter(filter.expects_group()); }
LetterFilter Continued(const LetterFilter&) { return LetterFilter(true); }

// Splits lines into segments, keeping the counts of the open one in the filter of its format.
template <class Filter>
class Splitter {
  public:
    Splitter(char* data, std::size_t out, LineState& state, std::vector<Segment>& segments,
             Filter filter)
        : data_(data), out_(out), state_(state), segments_(segments), filter_(filter) {
        segments_.back().letters_begin = out_;
    }

    // Moves the sequence characters of the line [p, end) to the front.
    void Sequence(const char* p, const char* end) {
        filter_.Run(p, end, [this](const char* run, std::size_t n) {
            std::memmove(data_ + out_, run, n);
            out_ += n;
        });
    }
    // Ends the open segment and begins another: a new record's when `opens`.
    void Begin(bool opens, std::string_view name, Filter filter) {
        Close();
        Segment& segment = segments_.emplace_back();
        segment.opens = opens;
        segment.name = std::string(name);
        segment.letters_begin = out_;
        filter_ = filter;
    }
    // The record is named by a line that is not its first.
    void Rename(std::string_view name) {
        if (name.empty()) return;
        // Characters before it were handed on under the name it had.
        if (out_ > segments_.back().letters_begin) Begin(false, {}, Continued(filter_));
        segments_.back().later_name = std::string(name);
    }
    // Ends the open segment; the filter's counts go into it.
    std::size_t Close() {
        Segment& segment = segments_.back();
        segment.letters_size = out_ - segment.letters_begin;
        segment.characters = filter_.characters();
        segment.bases = filter_.bases();
        segment.skipped = filter_.skipped();
        segment.has_section = state_.has_section;
        return out_;
    }
    const Filter& filter() const { return filter_; }

  private:
    char* const data_;
    std::size_t out_;
    LineState& state_;
    std::vector<Segment>& segments_;
    Filter filter_;
};

// Each segment counts from zero: the record's counts are the sum of its segments'.
void SplitGenBank(const char* p, const char* const end, std::size_t& out, char* data,
                  LineState& state, std::vector<Segment>& segments) {
    Splitter<GroupFilter> splitter(data, out, state, segments, GroupFilter(state.expect_group));
    while (p < end) {
        const void* const found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* const line_end = found ? static_cast<const char*>(found) + 1 : end;
        const std::string_view line = LineStart(p, line_end);
        if (IsLocusLine(line)) {
            if (state.has_opening) {
                // A LOCUS line ends the record that has one and opens the next.
                splitter.Begin(true, SecondToken(line), GroupFilter());
                state = LineState{true, false, false, false, false};
            } else {
                state.has_opening = true;
                splitter.Rename(SecondToken(line));
            }
        }
        if (!state.has_section) {
            state.has_section = IsOriginLine(line);
        } else if (state.after_sequence || FirstToken(line) == "//") {
            state.after_sequence = true;
        } else {
            splitter.Sequence(p, line_end);
        }
        p = line_end;
    }
    out = splitter.Close();
    // Only a sequence line that follows makes use of it.
    state.expect_group =
        state.has_section && !state.after_sequence && splitter.filter().expects_group();
}

void SplitEmbl(const char* p, const char* const end, std::size_t& out, char* data, LineState& state,
               std::vector<Segment>& segments) {
    Splitter<LetterFilter> splitter(data, out, state, segments, LetterFilter(true));
    while (p < end) {
        if (state.between) {
            // Blanks and line ends between records; the next one begins at the first other
            // byte, where its first line is taken to begin.
            while (p < end && IsSpace(*p)) ++p;
            if (p == end) break;
            splitter.Begin(true, {}, LetterFilter(true));
            state = LineState{false, false, false, false, false};
        }
        const void* const found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* const line_end = found ? static_cast<const char*>(found) + 1 : end;
        const std::string_view line = LineStart(p, line_end);
        const std::string_view code = EmblCode(line);
        if (code == "ID") {
            if (state.has_opening) {
                // An ID line ends the record that has one and opens the next.
                splitter.Begin(true, {}, LetterFilter(true));
                state = LineState{false, false, false, false, false};
            }
            state.has_opening = true;
            splitter.Rename(EmblName(line));
        } else if (code == "//") {
            state.between = true;  // The record ends with this line.
        } else if (state.has_section) {
            splitter.Sequence(p, line_end);
        } else {
            state.has_section = code == "SQ";
        }
        p = line_end;
    }
    out = splitter.Close();
}

}  // namespace

LineState FileStartState(Format format) {
    LineState state{false, false, false, false, false};
    state.between = format == Format::kEmbl;
    return state;
}

void SplitLines(Format format, char* data, std::size_t p, std::size_t end, std::size_t& out,
                LineState& state, std::vector<Segment>& segments) {
    if (format == Format::kGenBank) {
        SplitGenBank(data + p, data + end, out, data, state, segments);
    } else {
        SplitEmbl(data + p, data + end, out, data, state, segments);
    }
}

}  // namespace records
