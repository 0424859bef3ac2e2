// Where the letters of a FASTA, EMBL or bare record lie in a seekable input, so that any
// stretch of them can be read again at will, from any thread: the record's sequence lines
// run without a break from `sequence_begin` to `sequence_end`, and the index holds how many
// letters come before every offset of the input that is a multiple of the stride, from the
// first sequence line on. Finding the n-th letter then reads at most one stride of bytes
// before it. Memory: one number per stride. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/source.h"
#include "records/sequence_filters.h"

namespace records {

// Bytes between two entries of a letter index.
inline constexpr int64_t kLetterIndexStride = int64_t{1} << 17;

struct LetterIndex {
    int64_t sequence_begin = 0;  // The first byte of the first sequence line.
    int64_t sequence_end = 0;    // Just after the last sequence line.
    int64_t stride = kLetterIndexStride;
    int64_t letters = 0;  // In [sequence_begin, sequence_end).
    // before[0] = 0, the letters before sequence_begin; before[k]: the letters in
    // [sequence_begin, first + (k - 1) * stride), where `first` is the first multiple of the
    // stride at or after sequence_begin.
    std::vector<int64_t> before;
};

// Builds a letter index, and counts the bytes as LetterFilter does, from the sequence lines
// handed in file order without a gap, whole or in pieces. Several builders may each count a
// stretch of the lines, one after the other, and be put together (Append).
class LetterIndexBuilder {
  public:
    // A builder of the stretch from `first_offset` on, which begins the record's sequence
    // lines when `opens`.
    LetterIndexBuilder(int64_t stride, bool digits_are_numbers, int64_t first_offset, bool opens);
    // A builder of the record whose sequence lines begin at `sequence_begin`.
    LetterIndexBuilder(int64_t sequence_begin, int64_t stride, bool digits_are_numbers)
        : LetterIndexBuilder(stride, digits_are_numbers, sequence_begin, true) {}

    // Takes the bytes [p, end), which lie at `offset` in the input, just after what came before.
    void Add(const char* p, const char* end, int64_t offset);

    const LetterFilter& counts() const { return filter_; }
    // The index of what was added, by the builder that opened the record; `sequence_end` is
    // just after the last byte added.
    LetterIndex Finish() const;
    // Appends the stretch that `later` counted, which begins where this one ends.
    void Append(const LetterIndexBuilder& later);

  private:
    int64_t sequence_begin_;
    int64_t stride_;
    int64_t next_entry_;  // Offset of the next entry of the index.
    int64_t end_;         // Just after the last byte added.
    LetterFilter filter_;
    std::vector<int64_t> before_;  // Letters counted by this builder before each entry.
};

// A place to read an indexed record's letters from: the input offset before which the
// record has `letter` letters.
struct LetterPlace {
    int64_t letter = -1;
    int64_t offset = 0;
};

// Copies the letters `first` to `first + count` of the indexed record to `out`, in lower
// case; `out` must hold one byte more than `count`. Reads `input` at offsets only, so that
// any number of threads may call it at once. False, with `error` set, when a read failed or
// the input no longer holds the letters counted.
// `place`, when given, is where a read before found letter `place->letter`: a start closer
// than the index's when it lies at or before `first`. It is set to the place of letter
// `mark` (from `first` to `first + count`), for the next read to start there.
bool FetchLetters(input::Source& input, const LetterIndex& index, int64_t first, int64_t count,
                  char* out, std::string& error, LetterPlace* place = nullptr, int64_t mark = -1);

}  // namespace records
