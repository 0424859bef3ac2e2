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

// The end of the line at `p`: just after its line feed, or `end`; `cut` tells which.
const char* LineEnd(const char* p, const char* end, bool& cut) {
    const void* const found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    cut = found == nullptr;
    return found ? static_cast<const char*>(found) + 1 : end;
}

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
    // When the bytes at `p` begin inside a line that the chunk before began (state.in_line),
    // takes the rest of it, as sequence when it is a sequence line (`sequence_line`); returns
    // where the next line begins. `cut`: the line runs on past `end`.
    const char* RestOfLine(const char* p, const char* end, bool& cut, bool& sequence_line) {
        if (!state_.in_line) return p;
        const char* const line_end = LineEnd(p, end, cut);
        sequence_line = state_.in_sequence_line;
        if (sequence_line) Sequence(p, line_end);
        return line_end;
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
void SplitGenBank(const char* p, const char* const end, const char* const held, std::size_t& out,
                  char* data, LineState& state, std::vector<Segment>& segments) {
    const bool inside = state.in_line && state.in_sequence_line;
    Splitter<GroupFilter> splitter(
        data, out, state, segments,
        inside ? GroupFilter(state.expect_group, state.in_group, state.in_number,
                             state.before_first_token)
               : GroupFilter(state.expect_group));
    bool cut = false;
    bool sequence_line = false;  // The last line read is a sequence line.
    p = splitter.RestOfLine(p, end, cut, sequence_line);
    while (p < end) {
        const char* const line_end = LineEnd(p, end, cut);
        const std::string_view line = LineStart(p, held);
        sequence_line = false;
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
            sequence_line = true;
        }
        p = line_end;
    }
    out = splitter.Close();
    state.in_line = cut;
    state.in_sequence_line = cut && sequence_line;
    state.in_group = state.in_sequence_line && splitter.filter().in_group();
    state.in_number = state.in_sequence_line && splitter.filter().in_number();
    state.before_first_token = state.in_sequence_line && splitter.filter().before_first_token();
    // Only a sequence line that follows makes use of it.
    state.expect_group = state.has_section && !state.after_sequence &&
                         (!cut || sequence_line) && splitter.filter().expects_group();
}

void SplitEmbl(const char* p, const char* const end, const char* const held, std::size_t& out,
               char* data, LineState& state, std::vector<Segment>& segments) {
    Splitter<LetterFilter> splitter(data, out, state, segments, LetterFilter(true));
    bool cut = false;
    bool sequence_line = false;  // The last line read is a sequence line.
    p = splitter.RestOfLine(p, end, cut, sequence_line);
    while (p < end) {
        if (state.between) {
            // Blanks and line ends between records; the next one begins at the first other
            // byte, where its first line is taken to begin.
            cut = false;
            while (p < end && IsSpace(*p)) ++p;
            if (p == end) break;
            splitter.Begin(true, {}, LetterFilter(true));
            state = LineState{false, false, false, false, false};
        }
        const char* const line_end = LineEnd(p, end, cut);
        const std::string_view line = LineStart(p, held);
        const std::string_view code = EmblCode(line);
        sequence_line = false;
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
            sequence_line = true;
        } else {
            state.has_section = code == "SQ";
        }
        p = line_end;
    }
    out = splitter.Close();
    state.in_line = cut;
    state.in_sequence_line = cut && sequence_line;
}

}  // namespace

LineState FileStartState(Format format) {
    LineState state{false, false, false, false, false};
    state.between = format == Format::kEmbl;
    return state;
}

void SplitLines(Format format, char* data, std::size_t p, std::size_t end, std::size_t held,
                std::size_t& out, LineState& state, std::vector<Segment>& segments) {
    if (format == Format::kGenBank) {
        SplitGenBank(data + p, data + end, data + held, out, data, state, segments);
    } else {
        SplitEmbl(data + p, data + end, data + held, out, data, state, segments);
    }
}

}  // namespace records
