// The walk profile of the sequence document: the whole-range scan, the range bounds and the
// summation into blocks.
//
// Positions: the sequence lines are the line of the first position number "1" after ORIGIN
// and every later line whose first token begins with a digit. A line's number is the position
// of the first character of its base groups; each further group character (non-base ones
// included) takes the next position, up to the next sequence line.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/trace.h"
#include "sequence/char_class.h"
#include "sequence/dnadoc.h"

namespace {

// Positions and levels are 32-bit; a longer sequence saturates instead of wrapping. Levels
// stay symmetric so that their absolute value always exists.
int32_t Saturate(int64_t value) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kMax, kMax));
}

int64_t LevelOf(std::string_view chars, const std::array<int8_t, 256>& steps) {
    int64_t level = 0;
    for (const char ch : chars) level += steps[static_cast<unsigned char>(ch)];
    return level;
}

}  // namespace

std::array<int8_t, 256> CDnaDoc::StepTable() const {
    std::array<int8_t, 256> steps{};
    steps['a'] = m_A_up == 1 ? 1 : -1;
    steps['g'] = m_G_up == 1 ? 1 : -1;
    steps['c'] = m_C_up == 1 ? 1 : -1;
    steps['t'] = m_T_up == 1 ? 1 : -1;
    return steps;
}

void CDnaDoc::ReadFileGraph() {
    BeginWaitCursor();
    NewFileName = OldFileName;
    m_OpenFailed = !fp.Open(NewFileName);
    bool have_range = !m_OpenFailed;
    if (have_range) {
        if (flag_eq_file == 0) init_min_num = 0;
        // A zoom reuses the positions of the last whole-range scan only while the file is
        // the one scanned, unchanged; otherwise it scans again and keeps its own range.
        if (init_min_num != 0 && !(fp.Identity() == scanned_)) init_min_num = 0;
        if (init_min_num == 0) {
            const int32_t wanted_min = min_num;
            const int32_t wanted_max = max_num;
            have_range = Find_max_min();
            if (have_range && flag_eq_file != 0) {
                min_num = wanted_min;
                max_num = wanted_max;
            }
        }
    }
    if (have_range) {
        if (min_num != init_min_num) {
            find_start(min_num);
        } else {
            start = init_start;
            start_state_ = init_state_;
            base = 0;
        }
        if (max_num != init_max_num) {
            find_end(max_num);
        } else {
            end = init_end;
        }
        prev_min_num = min_num;
        prev_max_num = max_num;

        const int64_t span = int64_t{max_num} - min_num;
        if (span + 60 < 600) {
            scale = 1;
            max_array = static_cast<int32_t>(std::max<int64_t>(span + 61, 0));
        } else {
            scale = static_cast<int32_t>((span + 60) / 600 + 1);
            max_array = kEntries;
        }
        enter_step_data();
        if (fp.ReadFailed()) {
            m_OpenFailed = true;
            have_range = false;
        }
    }
    fp.Close();
    if (!have_range) SetEmptyProfile();
    m_Ready_Graph = 1;
    ThisFileGraphDone = m_OpenFailed ? 0 : 1;
    EndWaitCursor();
    UpdateAllViews(nullptr, 0);
}

void CDnaDoc::SetEmptyProfile() {
    init_min_num = 0;
    init_max_num = 0;
    min_num = prev_min_num = 1;
    max_num = prev_max_num = 0;
    scale = 1;
    max_array = 0;
    step[0] = step[1] = 0;
    max_step = 0;
    base = 0;
    init_start = start = init_end = end = 0;
    scanned_ = FileIdentity{};
}

bool CDnaDoc::Find_max_min() {
    if (!SkipToSequenceSection()) return false;
    int c = fp.Get();
    while (c != -1 && char_class::IsBlank(static_cast<char>(c))) c = fp.Get();
    if (c == -1) return false;
    PositionNumber first;
    first.Reset();
    // Take the token, leaving the blank after it: the walk resumes right after the "1".
    for (;;) {
        first.Feed(static_cast<unsigned char>(c));
        const int next = fp.Peek();
        if (next == -1 || char_class::IsBlank(static_cast<char>(next))) break;
        c = fp.Get();
    }
    if (first.Value() != 1) return false;
    init_start = start = fp.Tell();
    init_state_ = SectionReader::State{false, true, false};
    start_state_ = init_state_;
    init_min_num = min_num = 1;
    read_max_line();
    max_num = init_max_num;
    prev_max_num = max_num;
    prev_min_num = min_num;
    scanned_ = fp.Identity();
    return !fp.ReadFailed();
}

void CDnaDoc::read_max_line() {
    // The first sequence line is the last numbered one until a later line begins with a digit.
    init_max_num = 1;
    lines_ascending_ = true;
    fp.SkipLine();
    for (;;) {
        int c = fp.Get();
        while (c != -1 && c != '\n' && char_class::IsBlank(static_cast<char>(c))) c = fp.Get();
        if (c == -1) break;
        if (c == '\n') continue;
        if (c >= '0' && c <= '9') {
            PositionNumber number;
            number.Reset();
            while (c != -1 && !char_class::IsBlank(static_cast<char>(c))) {
                number.Feed(static_cast<unsigned char>(c));
                c = fp.Get();
            }
            if (number.Value() < init_max_num) lines_ascending_ = false;
            init_max_num = number.Value();
            if (c == '\n' || c == -1) continue;
        }
        fp.SkipLine();
    }
    init_end = end = fp.Tell();
}

CDnaDoc::Location CDnaDoc::Locate(int32_t number, bool with_level) {
    const std::array<int8_t, 256> steps = StepTable();
    fp.Seek(init_start);
    reader_.Reset(&fp, true, init_state_);
    Location location;
    int64_t index = 0;           // Group characters before the current piece.
    int64_t level = 0;           // The walk's level over them.
    int64_t target = 0;          // Index of the character sought, from the last fitting line.
    bool greater_since = false;  // A line numbered above `number` followed that line.
    auto on_line = [&](int32_t line_number) {
        if (line_number <= number) {
            location.any_line = true;
            location.found = false;
            target = index + (int64_t{number} - line_number);
            greater_since = false;
        } else {
            greater_since = true;
        }
    };
    on_line(1);
    for (;;) {
        // With ascending numbers no later line can fit once a greater one has followed.
        if (location.found && greater_since && lines_ascending_) break;
        const SectionReader::Event event = reader_.Next();
        if (event == SectionReader::Event::kEnd) break;
        if (event == SectionReader::Event::kLine) {
            on_line(reader_.number);
            continue;
        }
        const std::string_view chars = reader_.chars;
        const int64_t length = static_cast<int64_t>(chars.size());
        if (location.any_line && !location.found && target < index + length) {
            const size_t before = static_cast<size_t>(target - index);
            location.found = true;
            location.offset = reader_.chars_offset + static_cast<int64_t>(before);
            if (with_level) location.level_before = level + LevelOf(chars.substr(0, before), steps);
        }
        if (with_level) level += LevelOf(chars, steps);
        index += length;
    }
    if (!location.found) location.level_before = level;
    return location;
}

void CDnaDoc::find_start(int32_t number) {
    const Location location = Locate(number, true);
    base = Saturate(location.level_before);
    if (location.found) {
        start = location.offset;
        start_state_ = SectionReader::State{false, false, true};
    } else {
        // Beyond the data (or before the first line): the walk reads nothing.
        start = init_end;
        start_state_ = SectionReader::State{};
    }
}

void CDnaDoc::find_end(int32_t number) {
    const Location location = Locate(number, false);
    if (location.found) {
        end = location.offset;
    } else {
        end = location.any_line ? std::numeric_limits<int64_t>::max() : -1;
    }
}

int CDnaDoc::read_string() {
    while (!range_ended_) {
        const SectionReader::Event event = reader_.Next();
        num = reader_.number;
        if (event == SectionReader::Event::kEnd) break;
        if (event == SectionReader::Event::kLine) continue;
        // Whole groups: a group is read when its first character is not past the bound.
        if (reader_.token_start && reader_.token_offset > end) break;
        word = reader_.chars;
        return 1;
    }
    range_ended_ = true;
    return 0;
}

void CDnaDoc::enter_step_data() {
    const std::array<int8_t, 256> steps = StepTable();
    const bool trace = AfxTraceEnabled();
    fp.Seek(start);
    reader_.Reset(&fp, true, start_state_);
    range_ended_ = false;
    max_step = 0;
    step[0] = 0;
    std::string_view pending;
    int32_t blocks = 0;
    int64_t read = 0;
    bool more = true;
    while (blocks < max_array && blocks < kEntries - 1 && more) {
        int64_t sum = 0;
        int64_t taken = 0;
        while (taken < scale && more) {
            if (pending.empty()) {
                if (!read_string()) {
                    more = false;
                    break;
                }
                pending = word;
            }
            const size_t count =
                static_cast<size_t>(std::min<int64_t>(scale - taken, int64_t(pending.size())));
            for (const char ch : pending.substr(0, count)) {
                const int8_t delta = steps[static_cast<unsigned char>(ch)];
                sum += delta;
                if (delta == 0 && trace) AfxTrace("problem  \n");
            }
            pending.remove_prefix(count);
            taken += static_cast<int64_t>(count);
        }
        read += taken;
        step[blocks + 1] = Saturate(int64_t{step[blocks]} + sum);
        max_step = std::max(max_step, std::abs(step[blocks + 1]));
        ++blocks;
    }
    max_array = blocks - 1;
    max_num = Saturate(int64_t{min_num} + read - 1);
    // Only a position actually read widens the whole range.
    if (read > 0 && max_num > init_max_num) init_max_num = max_num;
}
