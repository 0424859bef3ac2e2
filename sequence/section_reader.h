// Splits the sequence section of a file into base-group characters and position numbers, the
// way the sequence document's scans classify tokens. A token is a maximal run of bytes other
// than blank, tab, LF, CR, VT and FF, read whole whatever its length. A token whose first byte
// is 97 to 127 or an upper-case letter A-Z is a base group; any other token is a position
// number, and the token after a position number is a base group whatever its characters. In
// line mode the first token of a line that begins with a digit always opens a sequence line
// and is that line's number.
//
// The scan hands what it finds to a visitor, inlined into one pass over the buffer:
//   bool OnLine(int64_t number)  a sequence line opens (line mode); false stops the scan
//   bool OnGroup()               a group token begins at Tell(); false stops before it
//   const char* OnRun(const char* p, const char* end)
//                                takes group characters from p on and returns where it
//                                ended: at the first blank, at `end`, or, having set its
//                                member `stopped`, at a character it leaves unread (Tell()
//                                is then that character's offset, and Scan resumes there)
//   const char* OnLineGroups(const char* p, const char* line_feed)   (optional)
//                                after OnGroup for a line's first group at p (Tell()), when
//                                every later token up to the line feed begins like a group:
//                                takes all the line's group characters, the bytes of
//                                [p, line_feed) other than blanks, as OnGroup and OnRun
//                                would have, and returns line_feed (where the scan goes on
//                                with the next line, calling no OnRun there); or takes none
//                                and returns p, and the groups come one by one
//   const char* OnLineGroupsUpTo(const char* p, const char* end)   (optional, in place of
//                                OnLineGroups) the same, the visitor itself looking for the
//                                line feed in [p, end): returns it having taken the line's
//                                group characters, or p having taken none
// No Qt; one thread.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "input/byte_stream.h"
#include "sequence/char_class.h"
#include "sequence/line_scan.h"
#include "sequence/position_number.h"

class SectionReader {
  public:
    // Where the reader stands, so a scan can resume there later.
    struct State {
        bool at_line_start = true;  // The next token is the first of its line.
        bool expect_group = false;  // The token before was a position number.
        bool in_group = false;      // The stream stands inside a base group.
    };

    // Reads from the current position of `stream`; `lines` selects line mode.
    void Reset(ByteStream* stream, bool lines, State state) {
        stream_ = stream;
        lines_ = lines;
        state_ = state;
        in_number_ = false;
        number_read_ = false;
    }
    // Takes `number` as the last position number read, as a scan that goes on from one that
    // read it.
    void CarryNumber(int64_t number) { number_ = number; }

    // Offset of the next byte to read.
    int64_t Tell() const { return stream_->Tell(); }
    // Value of the last position number read.
    int64_t number() const { return number_; }
    // Whether a position number was read since the last Reset.
    bool number_read() const { return number_read_; }
    // Where the reader stands; after a scan to the end of the input, the state there.
    const State& state() const { return state_; }
    // The byte at Tell(), while a visitor's OnGroup runs: the group's first byte.
    char GroupByte() const { return *stream_->Current(); }

    // Scans until the file ends or the visitor stops it; true when the file has ended.
    template <class Visitor>
    bool Scan(Visitor& visitor);

  private:
    // The value of the digits from q on, at most nine of them (which never reach 2^31), into
    // `value`, and where they end: the first eight at once when eight bytes can be read.
    static const char* SumDigits(const char* q, const char* end, int32_t& value) {
        const char* const first = q;
        int32_t sum = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if (end - q >= 8) {
                uint64_t bytes;
                std::memcpy(&bytes, q, sizeof bytes);
                // The top bit of each byte that is no digit: 128 and above, or below '0', or
                // above '9' (seven bits at a time, so that no sum carries into the next byte).
                const uint64_t seven = bytes & 0x7f7f7f7f7f7f7f7fu;
                const uint64_t other =
                    (bytes | (seven + 0x4646464646464646u) | ~(seven + 0x5050505050505050u)) &
                    0x8080808080808080u;
                const int count = other == 0 ? 8 : std::countr_zero(other) / 8;
                if (count == 0) return q;
                // The digits moved to the top bytes, the first one lowest, then summed in
                // pairs, fours and eights.
                uint64_t d = (bytes - 0x3030303030303030u) << (8 * (8 - count));
                d = (d * 10 + (d >> 8)) & 0x00ff00ff00ff00ffu;
                d = (d * 100 + (d >> 16)) & 0x0000ffff0000ffffu;
                d = (d * 10000 + (d >> 32)) & 0xffffffffu;
                sum = static_cast<int32_t>(d);
                q += count;
                if (count < 8) {
                    value = sum;
                    return q;
                }
            }
        }
        for (; q < end && q - first < 9 && *q >= '0' && *q <= '9'; ++q) sum = sum * 10 + (*q - '0');
        value = sum;
        return q;
    }

    ByteStream* stream_ = nullptr;
    bool lines_ = false;
    State state_;
    bool in_number_ = false;       // Inside a position number's token.
    bool number_is_line_ = false;  // That number opens a sequence line.
    int64_t number_ = 0;
    bool number_read_ = false;
    PositionNumber parser_;
};

template <class Visitor>
bool SectionReader::Scan(Visitor& visitor) {
    using namespace char_class;
    for (;;) {
        if (!stream_->Fill()) {
            // The file ended inside a number: that token is complete now.
            state_.in_group = false;
            if (in_number_) {
                in_number_ = false;
                number_ = parser_.Value();
                number_read_ = true;
                state_.expect_group = true;
                if (number_is_line_) visitor.OnLine(number_);
            }
            return true;
        }
        const char* p = stream_->Current();
        const char* const end = stream_->BlockEnd();

        if (state_.in_group) {
            // A line whose groups were taken at once stands at its line feed, where OnRun would
            // take nothing.
            for (bool line_taken = false;;) {
                if (!line_taken) p = visitor.OnRun(p, end);
                line_taken = false;
                if (visitor.stopped || p == end) break;
                // One blank and another group, the usual case, stay in this loop.
                if (*p == ' ' && p + 1 < end && StartsGroup(p[1])) {
                    stream_->Advance(++p);
                    if (!visitor.OnGroup()) {
                        state_.in_group = false;
                        return false;
                    }
                    continue;
                }
                // So does a line end, then a line of the usual layout: blanks, the number,
                // one blank and a group.
                if (*p == '\n') {
                    const char* q = p + 1;
                    while (q < end && *q == ' ') ++q;
                    const char* const digits = q;
                    int32_t value = 0;
                    q = SumDigits(q, end, value);
                    while (q < end && *q >= '0' && *q <= '9') ++q;
                    if (q > digits && q + 1 < end && *q == ' ' && !IsBlank(q[1])) {
                        if (q - digits <= 9) {
                            number_ = value;
                        } else {
                            parser_.Reset();
                            for (const char* d = digits; d < q; ++d)
                                parser_.Feed(static_cast<unsigned char>(*d));
                            number_ = parser_.Value();
                        }
                        number_read_ = true;
                        const State after_number{false, true, false};
                        stream_->Advance(q);
                        if (lines_ && !visitor.OnLine(number_)) {
                            state_ = after_number;
                            return false;
                        }
                        stream_->Advance(p = q + 1);
                        if (!visitor.OnGroup()) {
                            state_ = after_number;
                            return false;
                        }
                        // A visitor that can may take the line's groups at once when every
                        // later token begins like a group: they are all groups then.
                        const char* taken = p;
                        if constexpr (requires { visitor.OnLineGroupsUpTo(p, p); }) {
                            taken = visitor.OnLineGroupsUpTo(p, end);
                        } else if constexpr (requires { visitor.OnLineGroups(p, p); }) {
                            if (const char* const line_feed = line_scan::GroupsLineEnd(p, end))
                                taken = visitor.OnLineGroups(p, line_feed);
                        }
                        line_taken = taken != p;
                        p = taken;
                        continue;
                    }
                }
                state_.in_group = false;  // It ended at a blank.
                break;
            }
            stream_->Advance(p);
            if (visitor.stopped) return false;
            continue;
        }

        if (in_number_) {
            while (p < end && !IsBlank(*p)) parser_.Feed(static_cast<unsigned char>(*p++));
            stream_->Advance(p);
            if (p == end) continue;  // The number may go on in the next block.
            in_number_ = false;
            number_ = parser_.Value();
            number_read_ = true;
            state_.expect_group = true;
            if (number_is_line_ && !visitor.OnLine(number_)) return false;
            continue;
        }

        for (; p < end; ++p) {
            const uint8_t cls = ClassOf(*p);
            if (cls < kBlank) break;
            if (cls == kLineFeed) state_.at_line_start = true;
        }
        stream_->Advance(p);
        if (p == end) continue;

        const char first = *p;
        const bool opens_line = lines_ && state_.at_line_start && first >= '0' && first <= '9';
        if (!opens_line && (state_.expect_group || StartsGroup(first))) {
            if (!visitor.OnGroup()) return false;
            state_.at_line_start = false;
            state_.expect_group = false;
            state_.in_group = true;
            continue;
        }
        state_.at_line_start = false;
        state_.expect_group = false;
        in_number_ = true;
        number_is_line_ = opens_line;
        parser_.Reset();
    }
}
