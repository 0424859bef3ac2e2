// Counts the words of L bases that tile the base-group characters handed to it by a
// SectionReader scan: a non-base character is skipped, a partial word at the end is left
// over. A scan of one piece of the sequence can start with the first bases of a word begun
// before it: that word is kept aside as the head, for the one who knows its first bases to
// count it. No Qt; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/trace.h"
#include "sequence/char_class.h"
#include "sequence/line_scan.h"
#include "sequence/section_reader.h"

// Each thread's counter sits on cache lines of its own: the state a run leaves behind is
// written by one thread only.
class alignas(64) TiledWordCounter {
  public:
    TiledWordCounter(unsigned length, const SectionReader& reader)
        : counts_((std::size_t{1} << (2 * length)) * kLanes),
          word_bits_(2 * length),
          tile_line_(line_scan::LineTilerFor(word_bits_)),
          reader_(reader),
          trace_(AfxTraceEnabled()) {
        tiling_.word_bits = word_bits_;
    }

    // The number of word codes of the counter's length, 4^L: Count takes codes below it.
    int Codes() const { return static_cast<int>(counts_.size() / kLanes); }

    // Starts a piece whose first word already has `bases_before` of its bases (0 to L - 1).
    void StartPiece(unsigned bases_before) {
        tiling_.code = 0;
        tiling_.bits = 2 * bases_before;
        head_pending_ = bases_before > 0;
        head_ = 0;
    }

    bool OnLine(int64_t) { return true; }
    bool OnGroup() {
        any_group = true;
        return true;
    }
    const char* OnRun(const char* p, const char* end) {
        unsigned code = tiling_.code;
        unsigned bits = tiling_.bits;
        unsigned lane = tiling_.lane;
        int64_t skipped = 0;
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            if (cls > char_class::kT) {
                if (cls >= char_class::kBlank) break;
                ++skipped;  // A non-base character fills no position of the word.
                continue;
            }
            code |= unsigned{cls} << bits;
            bits += 2;
            if (bits == word_bits_) {
                if (head_pending_) {
                    head_ = code;  // Its first bases are another piece's.
                    head_pending_ = false;
                } else {
                    ++counts_[code * kLanes + lane];
                    lane = (lane + 1) % kLanes;
                }
                code = 0;
                bits = 0;
            }
        }
        tiling_.code = code;
        tiling_.bits = bits;
        tiling_.lane = lane;
        // Traced here, not in the loop, so that the loop keeps its values in registers.
        if (trace_)
            for (; skipped > 0; --skipped)
                AfxTrace("problem  in line %lld!!!\n", static_cast<long long>(reader_.number()));
        return p;
    }

    // The line's check and its words in one pass, on the counter's own tiling.
    const char* OnLineGroupsUpTo(const char* p, const char* end) {
        if (head_pending_) return p;  // The head is kept aside; OnRun knows how.
        tiling_.skipped = 0;
        const char* const line_feed = tile_line_(p, end, counts_.data(), tiling_);
        if (line_feed == nullptr) return p;
        if (trace_)
            for (; tiling_.skipped > 0; --tiling_.skipped)
                AfxTrace("problem  in line %lld!!!\n", static_cast<long long>(reader_.number()));
        return line_feed;
    }

    // Adds the count of every word code below Codes() to totals[code]: one pass over the
    // counters, with no check per counter. Out of line, so that the fuzz build can leave this
    // fixed loop out of its coverage.
    [[gnu::noinline]] void AddCountsTo(int64_t* totals) const {
        static_assert(kLanes == 4);
        const int64_t* lanes = counts_.data();
        const int codes = Codes();
        for (int code = 0; code < codes; ++code, lanes += kLanes)
            totals[code] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }

    // The piece's first word when it was completed in the piece: its bases from the piece on
    // (the bits below them 0); otherwise null.
    const unsigned* Head() const { return head_pending_ ? nullptr : &head_; }
    // The word left over at the end: its bases so far (with those of earlier pieces when the
    // head was never completed), and two bits per base.
    unsigned LeftOverCode() const { return tiling_.code; }
    unsigned LeftOverBits() const { return tiling_.bits; }

    static constexpr bool stopped = false;
    bool any_group = false;  // Some base group was read.

  private:
    // Consecutive words go to different counters, so that a run of equal words does not
    // wait on one counter's previous increment.
    static constexpr unsigned kLanes = 4;
    // Sized for the words of the counter's length only, so that a short input pays for 4^L
    // counters, not for those of the longest words.
    std::vector<int64_t> counts_;
    const unsigned word_bits_;
    const line_scan::LineTiler tile_line_;
    const SectionReader& reader_;
    const bool trace_;
    // The word so far (first base lowest), two bits per base taken, the next word's lane.
    line_scan::Tiling tiling_;
    bool head_pending_ = false;  // The piece's first word is not complete yet.
    unsigned head_ = 0;
};
