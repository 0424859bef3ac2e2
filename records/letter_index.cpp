#include "records/letter_index.h"

#include <algorithm>
#include <memory>

#include "records/sequence_bytes.h"

namespace records {
namespace {

// Bytes of the input read at a time to find letters again.
constexpr std::size_t kRawBlock = std::size_t{1} << 16;

// Passes over `skip` letters of [p, end), or all of them when it holds fewer; returns where
// it stopped and takes what it passed over from `skip`.
const char* SkipLetters(const char* p, const char* const end, int64_t& skip) {
    // Whole blocks of bytes while the letters in them are fewer than those left to pass.
    constexpr std::size_t kBlock = 64;
    while (skip > 0 && static_cast<std::size_t>(end - p) >= kBlock) {
        // A letter, folded to lower case, lies in a..z: a test without a branch.
        int letters = 0;
        for (std::size_t i = 0; i < kBlock; ++i)
            letters += static_cast<uint8_t>((static_cast<uint8_t>(p[i]) | 0x20) - 'a') < 26;
        if (letters > skip) break;
        skip -= letters;
        p += kBlock;
    }
    for (; skip > 0 && p < end; ++p) skip -= IsLetter(*p) ? 1 : 0;
    return p;
}

}  // namespace

LetterIndexBuilder::LetterIndexBuilder(int64_t stride, bool digits_are_numbers,
                                       int64_t first_offset, bool opens)
    : sequence_begin_(first_offset),
      stride_(std::max<int64_t>(stride, 1)),
      next_entry_((first_offset + stride_ - 1) / stride_ * stride_),
      end_(first_offset),
      filter_(digits_are_numbers) {
    if (opens) before_.push_back(0);
}

void LetterIndexBuilder::Add(const char* p, const char* const end, int64_t offset) {
    while (p < end) {
        if (offset == next_entry_) {
            before_.push_back(filter_.characters());
            next_entry_ += stride_;
        }
        const int64_t piece = std::min<int64_t>(end - p, next_entry_ - offset);
        filter_.Count(p, p + piece);
        p += piece;
        offset += piece;
    }
    end_ = offset;
}

LetterIndex LetterIndexBuilder::Finish() const {
    LetterIndex index;
    index.sequence_begin = sequence_begin_;
    index.sequence_end = std::max(end_, sequence_begin_);
    index.stride = stride_;
    index.letters = filter_.characters();
    index.before = before_;
    return index;
}

void LetterIndexBuilder::Append(const LetterIndexBuilder& later) {
    const int64_t letters = filter_.characters();
    for (const int64_t before : later.before_) before_.push_back(letters + before);
    filter_.Add(later.filter_);
    next_entry_ = later.next_entry_;
    end_ = later.end_;
}

bool FetchLetters(input::Source& input, const LetterIndex& index, int64_t first, int64_t count,
                  char* out, std::string& error, LetterPlace* place, int64_t mark) {
    // Start from the last entry at or before the first letter wanted, or from the place given
    // when it is closer.
    const auto after = std::upper_bound(index.before.begin(), index.before.end(), first);
    const std::size_t entry = static_cast<std::size_t>(after - index.before.begin()) - 1;
    const int64_t first_multiple =
        (index.sequence_begin + index.stride - 1) / index.stride * index.stride;
    int64_t at = entry == 0 ? index.sequence_begin
                            : first_multiple + static_cast<int64_t>(entry - 1) * index.stride;
    int64_t skip = first - index.before[entry];
    if (place && place->letter >= index.before[entry] && place->letter <= first) {
        at = place->offset;
        skip = first - place->letter;
    }
    thread_local std::unique_ptr<char[]> raw(new char[kRawBlock]);
    const char* p = raw.get();    // The next byte of the input to look at,
    const char* end = raw.get();  // and the end of those read.
    int64_t left = skip + count;  // Letters still to pass over or copy.
    // Reads on from `at` when every byte read has been looked at.
    auto fill = [&] {
        if (p < end) return true;
        // Enough for the letters left in lines of the usual layout; another read when the
        // lines held more other bytes.
        const std::size_t wanted = static_cast<std::size_t>(std::min(
            {static_cast<int64_t>(kRawBlock), index.sequence_end - at, left + left / 8 + 64}));
        const std::ptrdiff_t got = wanted == 0 ? 0 : input.ReadAt(raw.get(), wanted, at);
        if (got <= 0) {
            // The letters counted are gone: the input changed, or cannot be read.
            error = got < 0 ? input.Error() : "the file ended early";
            return false;
        }
        at += got;
        p = raw.get();
        end = p + got;
        return true;
    };
    auto copy = [&](int64_t n) {
        while (n > 0) {
            if (!fill()) return false;
            std::size_t copied = 0;
            p += CopyLettersLower(p, end, out, static_cast<std::size_t>(n), copied);
            out += copied;
            n -= static_cast<int64_t>(copied);
            left -= static_cast<int64_t>(copied);
        }
        return true;
    };
    while (skip > 0) {
        if (!fill()) return false;
        const int64_t before = skip;
        p = SkipLetters(p, end, skip);
        left -= before - skip;
    }
    if (place && mark >= first && mark <= first + count) {
        if (!copy(mark - first)) return false;
        // The input offset after the letters before the mark.
        place->letter = mark;
        place->offset = at - (end - p);
        count -= mark - first;
    }
    return copy(count);
}

}  // namespace records
