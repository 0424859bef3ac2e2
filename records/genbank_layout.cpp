#include "records/genbank_layout.h"

#include <algorithm>
#include <cstring>

namespace records::genbank_layout {
namespace {

// The number field of the line that begins with letter `first_letter`: 9 columns, or as
// many as its position has digits.
int Width(int64_t first_letter) {
    int digits = 1;
    for (int64_t position = first_letter + 1; position >= 10; position /= 10) ++digits;
    return std::max(digits, 9);
}

// Bytes of a full line of `width` columns of number: the number, 6 groups of a blank and 10
// letters, the line feed.
int64_t FullLine(int width) { return width + 6 * 11 + 1; }

// Bytes of a last line of `letters` (1 to 60) letters.
int64_t PartLine(int width, int64_t letters) { return width + letters + (letters + 9) / 10 + 1; }

}  // namespace

int64_t LineCount(int64_t letters) { return (letters + kLettersPerLine - 1) / kLettersPerLine; }

int64_t LineStart(int64_t line, int64_t letters) {
    // Full lines of one width run between powers of ten of the first position.
    int64_t offset = static_cast<int64_t>(kHeader.size());
    int64_t done = 0;  // Lines summed so far.
    const int64_t full_lines = letters / kLettersPerLine;
    while (done < line) {
        const int width = Width(done * kLettersPerLine);
        // The first line whose number is wider.
        int64_t limit = 1;
        for (int i = 0; i < width; ++i) limit *= 10;
        const int64_t wider_line = (limit - 1 + kLettersPerLine - 1) / kLettersPerLine;
        const int64_t full_end = std::min({line, wider_line, full_lines});
        if (full_end > done) {
            offset += (full_end - done) * FullLine(width);
            done = full_end;
            continue;
        }
        // Only the last, partial line is left before `line`.
        offset += PartLine(width, letters - done * kLettersPerLine);
        ++done;
    }
    return offset;
}

int64_t Size(int64_t letters) {
    return LineStart(LineCount(letters), letters) + static_cast<int64_t>(kTrailer.size());
}

int64_t LineOf(int64_t offset, int64_t letters) {
    // The last line that starts at or before `offset`, by bisection over the line starts.
    int64_t low = 0;
    int64_t high = std::max<int64_t>(LineCount(letters) - 1, 0);
    while (low < high) {
        const int64_t middle = low + (high - low + 1) / 2;
        if (LineStart(middle, letters) <= offset) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

void AppendLines(const char* letters, int64_t count, int64_t first_letter, std::string& out) {
    // Size the text first, then write it in place.
    const int64_t lines = LineCount(count);
    const size_t old_size = out.size();
    out.resize(old_size + static_cast<size_t>(LineStart(lines, count) - LineStart(0, count)) +
               static_cast<size_t>(lines) * 12);
    char* const end = WriteLines(letters, count, first_letter, out.data() + old_size);
    out.resize(static_cast<size_t>(end - out.data()));
}

char* WriteLines(const char* letters, int64_t count, int64_t first_letter, char* o) {
    // The number field of each line as it is written: the position of the line's first
    // letter right-aligned in 9 columns or more, moved on by 60 a line without dividing.
    char field[24];
    int width = Width(first_letter);
    std::memset(field, ' ', sizeof field);
    int at_digit = width;
    for (int64_t position = first_letter + 1; position > 0; position /= 10)
        field[--at_digit] = static_cast<char>('0' + position % 10);
    for (int64_t at = 0; at < count; at += kLettersPerLine) {
        // Nine columns, the usual width, are copied as a block of known size.
        if (width == 9) {
            std::memcpy(o, field, 9);
        } else {
            std::memcpy(o, field, static_cast<size_t>(width));
        }
        o += width;
        int carry = 6;  // 60 is 6 in the tens.
        for (int i = width - 2; carry > 0; --i) {
            if (i < 0) {
                // Past the field's first column: the field grows by one.
                std::memmove(field + 1, field, static_cast<size_t>(width++));
                field[0] = static_cast<char>('0' + carry);
                break;
            }
            const int digit = (field[i] == ' ' ? 0 : field[i] - '0') + carry;
            field[i] = static_cast<char>('0' + digit % 10);
            carry = digit / 10;
        }
        const int64_t line_letters = std::min(kLettersPerLine, count - at);
        const char* from = letters + at;
        if (line_letters == kLettersPerLine) {
            // The first five groups are moved as 16 bytes each, all within the line: the 6
            // beyond a group are written over by the next blank and group.
            for (int group = 0; group < 5; ++group) {
                *o++ = ' ';
                std::memcpy(o, from + 10 * group, 16);
                o += 10;
            }
            *o++ = ' ';
            std::memcpy(o, from + 50, 10);
            o += 10;
        } else {
            for (int64_t group = 0; group < line_letters; group += 10) {
                const int64_t n = std::min<int64_t>(10, line_letters - group);
                *o++ = ' ';
                std::memcpy(o, from + group, static_cast<size_t>(n));
                o += n;
            }
        }
        *o++ = '\n';
    }
    return o;
}

}  // namespace records::genbank_layout
