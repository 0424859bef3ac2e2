// The walk profile of the sequence document: the whole-range scan, the range bounds and the
// summation into blocks.
//
// Positions: the sequence lines are the line of the first position number "1" after ORIGIN
// and every later line whose first token begins with a digit. A line's number is the position
// of the first character of its base groups; each further group character (non-base ones
// included) takes the next position, up to the next sequence line.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/trace.h"
#include "sequence/char_class.h"
#include "sequence/dnadoc.h"
#include "sequence/line_scan.h"
#include "sequence/parallel_walk.h"

namespace {

// Follows the numbers of the sequence lines in file order.
class LineOrderTracker {
  public:
    void Take(int64_t line_number) {
        if (line_number < last_) ascending_ = false;
        last_ = line_number;
    }
    // Lines taken elsewhere in file order: the first and last numbers, whether they ascend.
    void Follow(int64_t first, int64_t last, bool ascending) {
        Take(first);
        ascending_ = ascending_ && ascending;
        last_ = last;
    }
    CDnaDoc::LineOrder Result() const {
        return ascending_ ? CDnaDoc::LineOrder::kAscending : CDnaDoc::LineOrder::kNotAscending;
    }

  private:
    int64_t last_ = std::numeric_limits<int64_t>::min();
    bool ascending_ = true;
};

// Marks every n-th sequence line that a scan from the first sequence line meets.
class LineMarker {
  public:
    LineMarker(std::vector<CDnaDoc::LineMark>* marks, int32_t every)
        : marks_(marks), every_(std::max(every, 1)) {}
    void Line(int64_t number, int64_t offset, int64_t chars_before, int64_t level_before) {
        if (marks_ != nullptr && ++lines_ % every_ == 0)
            marks_->push_back({number, offset, chars_before, level_before});
    }
    // Lines met and marked elsewhere: the count goes on after them.
    void Skip(int64_t lines) { lines_ += lines; }

  private:
    std::vector<CDnaDoc::LineMark>* const marks_;
    const int32_t every_;
    int64_t lines_ = 0;  // Lines met after the first.
};

}  // namespace

std::vector<CDnaDoc::LineMark>* CDnaDoc::MarksToRecord() {
    const std::array<int8_t, 8> steps = StepTable();
    if (!line_marks_.empty() && marks_steps_ == steps) return nullptr;
    marks_steps_ = steps;
    line_marks_.assign(1, LineMark{1, init_start, 0, 0});
    return &line_marks_;
}

const CDnaDoc::LineMark& CDnaDoc::MarkFor(int64_t number) const {
    // Lines ascend in the usual file, but any order is allowed: the last fitting one counts.
    const LineMark* best = &line_marks_.front();
    for (const LineMark& mark : line_marks_)
        if (mark.number <= number) best = &mark;
    return *best;
}

std::array<int8_t, 8> CDnaDoc::StepTable() const {
    std::array<int8_t, 8> steps{};
    steps[char_class::kA] = m_A_up == 1 ? 1 : -1;
    steps[char_class::kG] = m_G_up == 1 ? 1 : -1;
    steps[char_class::kC] = m_C_up == 1 ? 1 : -1;
    steps[char_class::kT] = m_T_up == 1 ? 1 : -1;
    return steps;
}

void CDnaDoc::ReadFileGraph() {
    BeginWaitCursor();
    NewFileName = OldFileName;
    // The walk goes back in the file, which a pipe cannot do.
    m_OpenFailed = !fp.Open(open_input(NewFileName).source) || !fp.Seekable();
    m_InputChanged = false;
    m_NoSequence.clear();
    bool have_range = !m_OpenFailed;
    if (have_range) {
        if (flag_eq_file == 0) init_min_num = 0;
        // A zoom reuses the positions of the last whole-range scan only while the file is
        // the one scanned, unchanged; otherwise it scans again and keeps its own range.
        if (init_min_num != 0 && !(fp.Identity() == scanned_)) init_min_num = 0;
        if (init_min_num == 0) {
            const int64_t wanted_min = min_num;
            const int64_t wanted_max = max_num;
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
        // A reversed range ending at the whole range's last position still needs its end
        // bound located, so that the start lies past it and nothing is read.
        if (max_num != init_max_num || min_num > max_num) {
            find_end(max_num);
        } else {
            end = init_end;
        }
        prev_min_num = min_num;
        prev_max_num = max_num;

        const int64_t span = max_num - min_num;
        if (span + 60 < 600) {
            scale = 1;
            max_array = std::max<int64_t>(span + 61, 0);
        } else {
            scale = (span + 60) / 600 + 1;
            max_array = kEntries;
        }
        enter_step_data();
        if (fp.ReadFailed()) {
            m_OpenFailed = true;
            have_range = false;
        }
    }
    m_InputChanged = fp.SourceChanged();
    // Positions found in a file that changed under the scan hold for no state of it.
    if (m_InputChanged) {
        scanned_ = FileIdentity{};
        line_marks_.clear();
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
    line_marks_.clear();
}

bool CDnaDoc::Find_max_min() {
    line_marks_.clear();  // Marks of an earlier scan hold for no file found now.
    if (!SkipToSequenceSection()) {
        m_NoSequence = kNoOrigin;
        return false;
    }
    int c = fp.Get();
    while (c != -1 && char_class::IsBlank(static_cast<char>(c))) c = fp.Get();
    if (c == -1) {
        m_NoSequence = kEmptySection;
        return false;
    }
    PositionNumber first;
    first.Reset();
    std::string token;  // Its first bytes, to name it when it is not the number 1.
    // Take the token, leaving the blank after it: the walk resumes right after the "1".
    for (;;) {
        first.Feed(static_cast<unsigned char>(c));
        if (token.size() < 24) token.push_back(static_cast<char>(c));
        const int next = fp.Peek();
        if (next == -1 || char_class::IsBlank(static_cast<char>(next))) break;
        c = fp.Get();
    }
    if (first.Value() != 1) {
        // A section of nothing but the line "//" that closes it is empty.
        m_NoSequence = token == "//" ? kEmptySection
                                     : "the sequence is not numbered from 1 (the first number "
                                       "found is '" +
                                           token + "')";
        return false;
    }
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
    // The last line after the first sequence line whose first token begins with a digit,
    // looked for from the end of the file, so that only its tail is read.
    fp.SkipLine();
    const int64_t first_after = fp.Tell();
    init_end = end = std::max(fp.Identity().size, first_after);
    init_max_num = 1;  // The first sequence line, until a later line is numbered.
    lines_order_ = LineOrder::kUnknown;
    int64_t line_end = init_end;
    while (line_end > first_after) {
        const int64_t line_feed = fp.FindLast('\n', first_after, line_end - 1);
        if (fp.ReadFailed()) return;
        const int64_t line_start = line_feed < 0 ? first_after : line_feed + 1;
        fp.Seek(line_start);
        int64_t at = line_start;
        int c = fp.Get();
        while (at < line_end && c != -1 && c != '\n' && char_class::IsBlank(static_cast<char>(c))) {
            c = fp.Get();
            ++at;
        }
        if (at < line_end && c >= '0' && c <= '9') {
            PositionNumber number;
            number.Reset();
            while (at < line_end && c != -1 && !char_class::IsBlank(static_cast<char>(c))) {
                number.Feed(static_cast<unsigned char>(c));
                c = fp.Get();
                ++at;
            }
            init_max_num = number.Value();
            return;
        }
        line_end = line_start;
    }
}

namespace {

// Follows the group characters from the first sequence line to the position sought: the last
// sequence line in file order numbered at most `number`, then as many characters further.
class Locator {
  public:
    Locator(int64_t number, const std::array<int8_t, 8>& steps, bool lines_ascending,
            const CDnaDoc::LineMark& from, const SectionReader& reader, LineMarker marker)
        : number_(number),
          steps_(steps),
          lines_ascending_(lines_ascending),
          reader_(reader),
          marker_(marker),
          index_(from.chars_before),
          level_(from.level_before) {}

    bool OnLine(int64_t line_number) {
        order.Take(line_number);
        marker_.Line(line_number, reader_.Tell(), index_, level_);
        if (line_number <= number_) {
            any_line = true;
            found = false;
            target_ = index_ + (number_ - line_number);
            greater_since = false;
            return true;
        }
        greater_since = true;
        // With ascending numbers no later line can fit once a greater one has followed.
        return !(found && lines_ascending_);
    }
    bool OnGroup() { return true; }
    const char* OnRun(const char* p, const char* end) {
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            if (cls >= char_class::kBlank) break;
            if (index_ == target_ && any_line && !found) {
                // Stop at the character so that its offset can be taken; the scan resumes
                // with it.
                found = stopped = true;
                level_before = level_;
                return p;
            }
            level_ += steps_[cls];
            ++index_;
        }
        return p;
    }
    // A line that does not hold the position sought is passed at once.
    const char* OnLineGroups(const char* p, const char* line_feed) {
        const line_scan::Counts counts = line_scan::CountCharacters(p, line_feed);
        if (any_line && !found && target_ >= index_ && target_ < index_ + counts.chars) return p;
        index_ += counts.chars;
        level_ += line_scan::LevelChange(counts, steps_);
        return line_feed;
    }

    bool any_line = false;       // Some line fits.
    bool found = false;          // The position lies in the data.
    bool stopped = false;        // The scan stopped at the position.
    bool greater_since = false;  // A line numbered above `number` followed the fitting one.
    LineOrderTracker order;      // Whether the lines seen so far ascend.
    int64_t level_before = 0;    // The walk's level before the position.
    int64_t level() const { return level_; }

  private:
    const int64_t number_;
    const std::array<int8_t, 8>& steps_;
    const bool lines_ascending_;
    const SectionReader& reader_;
    LineMarker marker_;
    int64_t index_ = 0;   // Group characters passed.
    int64_t level_ = 0;   // The walk's level over them.
    int64_t target_ = 0;  // Index of the character sought.
};

}  // namespace

CDnaDoc::Location CDnaDoc::Locate(int64_t number) {
    const std::array<int8_t, 8> steps = StepTable();
    // Start at the last marked line that fits, which holds everything the lines before it
    // could give: it comes after them and numbers at most `number`. Without marks for these
    // directions, start at the first line and mark lines on the way.
    std::vector<LineMark>* const record = MarksToRecord();
    const LineMark from = record != nullptr ? line_marks_.front() : MarkFor(number);
    fp.Seek(from.offset);
    // Just after a line's number, as at the first line's "1".
    reader_.Reset(&fp, true, init_state_);
    const bool ascending = lines_order_ == LineOrder::kAscending;
    Locator locator(number, steps, ascending, from, reader_, LineMarker(record, marked_lines));
    locator.OnLine(from.number);
    Location location;
    for (;;) {
        if (reader_.Scan(locator)) {
            // Every line has been seen.
            if (from.offset == init_start) lines_order_ = locator.order.Result();
            break;
        }
        if (!locator.stopped) break;  // Stopped at a line: nothing later can fit.
        locator.stopped = false;
        location.offset = reader_.Tell();
        if (ascending && locator.greater_since) break;
    }
    location.any_line = locator.any_line;
    location.found = locator.found;
    location.level_before = locator.found ? locator.level_before : locator.level();
    return location;
}

void CDnaDoc::find_start(int64_t number) {
    const Location location = Locate(number);
    base = location.level_before;
    if (location.found) {
        start = location.offset;
        start_state_ = SectionReader::State{false, false, true};
    } else {
        // Beyond the data (or before the first line): the walk reads nothing.
        start = init_end;
        start_state_ = SectionReader::State{};
    }
}

void CDnaDoc::find_end(int64_t number) {
    const Location location = Locate(number);
    if (location.found) {
        end = location.offset;
    } else {
        end = location.any_line ? std::numeric_limits<int64_t>::max() : -1;
    }
}

namespace {

// Sums the group characters handed to it into blocks of `scale`, writing the profile entries.
class BlockSummer {
  public:
    BlockSummer(CDnaDoc& doc, const SectionReader& reader, int32_t limit, LineMarker marker)
        : doc_(doc),
          reader_(reader),
          steps_(doc.StepTable()),
          scale_(doc.scale),
          limit_(limit),
          trace_(AfxTraceEnabled()),
          marker_(marker) {}

    bool OnLine(int64_t line_number) {
        order.Take(line_number);
        marker_.Line(line_number, reader_.Tell(), read, closed_ + sum_);
        return true;
    }
    // Whole groups: a group is read when its first character is not past the end bound.
    bool OnGroup() { return reader_.Tell() <= doc_.end; }
    const char* OnRun(const char* p, const char* end) {
        int64_t sum = sum_;
        int64_t taken = taken_;
        const char* const first = p;
        int64_t skipped = 0;  // Non-base characters: each adds 0 and is traced.
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            if (cls >= char_class::kOther) {
                if (cls >= char_class::kBlank) break;
                ++skipped;
            }
            sum += steps_[cls];
            if (++taken == scale_) {
                CloseBlock(sum);
                sum = 0;
                taken = 0;
                if (blocks == limit_) {
                    stopped = true;
                    ++p;
                    break;
                }
            }
        }
        read += p - first;
        sum_ = sum;
        taken_ = taken;
        // Traced here, not in the loop, so that the loop keeps its values in registers.
        if (trace_)
            for (; skipped > 0; --skipped) AfxTrace("problem  \n");
        return p;
    }
    // A line that lies before the end bound and in which no block closes is summed at once.
    const char* OnLineGroups(const char* p, const char* line_feed) {
        if (trace_ || reader_.Tell() + (line_feed - p) > doc_.end) return p;
        const line_scan::Counts counts = line_scan::CountCharacters(p, line_feed);
        if (taken_ + counts.chars >= scale_) return p;
        sum_ += line_scan::LevelChange(counts, steps_);
        taken_ += counts.chars;
        read += counts.chars;
        return line_feed;
    }
    // The block in which the data ends is written too: with the bases read so far, or empty
    // when it begins after the last base.
    void Finish() {
        if (blocks < limit_) CloseBlock(sum_);
    }
    // Goes on after the characters summed elsewhere: their blocks are written as this
    // summer would have written them, and the counts go on from theirs.
    void Resume(const parallel_walk::Summed& summed) {
        int64_t closed = 0;
        for (const int64_t level : summed.block_levels) {
            CloseBlock(level - closed);
            closed = level;
        }
        sum_ = summed.level - closed;
        taken_ = summed.chars - int64_t{blocks} * scale_;
        read = summed.chars;
        if (summed.lines > 0)
            order.Follow(summed.first_line, summed.last_line, summed.lines_ascending);
        marker_.Skip(summed.lines);
    }

    int32_t blocks = 0;      // Blocks written.
    int64_t read = 0;        // Characters read.
    bool stopped = false;    // All blocks are written.
    LineOrderTracker order;  // Whether the lines read so far ascend.

  private:
    void CloseBlock(int64_t sum) {
        closed_ += sum;
        const int64_t level = doc_.step[blocks] + sum;
        doc_.step[blocks + 1] = level;
        doc_.max_step = std::max(doc_.max_step, std::abs(level));
        ++blocks;
    }

    CDnaDoc& doc_;
    const SectionReader& reader_;
    const std::array<int8_t, 8> steps_;
    const int64_t scale_;
    const int32_t limit_;
    const bool trace_;
    LineMarker marker_;
    int64_t closed_ = 0;  // Level change of the blocks written, exact.
    int64_t sum_ = 0;     // Level change within the open block.
    int64_t taken_ = 0;   // Characters in the open block.
};

}  // namespace

void CDnaDoc::enter_step_data() {
    max_step = 0;
    step[0] = 0;
    const int32_t limit = static_cast<int32_t>(std::min<int64_t>(max_array, kEntries - 1));
    // A walk from the first sequence line marks lines for later zooms.
    const bool from_first_line = start == init_start && limit > 0 && start <= end;
    std::vector<LineMark>* const marks = from_first_line ? MarksToRecord() : nullptr;
    BlockSummer summer(*this, reader_, std::max(limit, 0), LineMarker(marks, marked_lines));
    if (limit > 0) {
        fp.Seek(start);
        reader_.Reset(&fp, true, start_state_);
        summer.order.Take(1);
        // The chunks up to the end bound or the last block are summed on the threads, on
        // one in file order; this scan goes on from there. The trace names characters as it
        // meets them, so with it this scan reads everything.
        if (start <= end && !AfxTraceEnabled()) {
            parallel_walk::Request request;
            request.start = start;
            request.state = start_state_;
            request.end = end;
            request.scale = scale;
            request.chars_limit = int64_t{limit} * scale;
            request.steps = StepTable();
            request.record_marks = marks != nullptr;
            request.every = marked_lines;
            request.threads = ThreadsToUse();
            request.chunk_bytes = chunk_bytes;
            const parallel_walk::Summed summed = parallel_walk::Sum(fp, request);
            if (marks != nullptr)
                for (const parallel_walk::Mark& mark : summed.marks)
                    marks->push_back(
                        {mark.number, mark.offset, mark.chars_before, mark.level_before});
            summer.Resume(summed);
            fp.Seek(summed.resume_offset);
            reader_.Reset(&fp, true, summed.resume_state);
            if (summed.number_read) reader_.CarryNumber(summed.number);
        }
        // A start past the end bound (a reversed range) reads nothing. A walk from the
        // first sequence line to the end of the file has seen every line's number.
        if (start <= end && reader_.Scan(summer) && from_first_line)
            lines_order_ = summer.order.Result();
        num = reader_.number();
        summer.Finish();
    }
    max_array = summer.blocks - 1;
    max_num = min_num + summer.read - 1;
    // Only a position actually read widens the whole range.
    if (summer.read > 0 && max_num > init_max_num) init_max_num = max_num;
}
