// The n-grams of a text counted as tuples of word ids rather than as joined strings. Each
// counting thread keeps its own dictionary of words (ids are their places in it) and its own
// open-addressing table of n-grams keyed by the ids, with each n-gram's count and first
// occurrence, over every piece it counts; at the end the tallies of all threads are merged
// partition by partition on several threads, and an n-gram is spelt only when its row is
// made. Counts add and first occurrences take the least, so the result does not depend on
// which thread counted which piece. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/vocab/vocab_tokens.h"
#include "analysis/vocab/vocab_word_table.h"

namespace analysis {

// An n-gram's first occurrence while counting: (piece << kGramPieceShift) | the ordinal of
// the n-gram among those of its piece.
inline constexpr int kGramPieceShift = 40;

// The n-grams of the pieces one thread counts. One thread.
class NgramTally {
  public:
    explicit NgramTally(unsigned n);  // 2 to 5 words.
    NgramTally(const NgramTally&) = delete;
    NgramTally& operator=(const NgramTally&) = delete;
    ~NgramTally();

    // The words the ids given to AddPiece stand for.
    VocabWordTable& Dictionary() { return dictionary_; }

    // Adds the n-grams of piece number `piece`: every run of n kept `words` (ids in the
    // dictionary) of one sentence, a stop word breaking the run. `sentence_starts` holds
    // where the piece's sentences start, ascending. Returns the n-grams counted; adds the
    // stop words to `stopped`.
    std::uint64_t AddPiece(std::size_t piece, const VocabWordIds& words,
                           const std::vector<std::uint64_t>& sentence_starts,
                           std::uint64_t& stopped);

    // The table of n-grams, of a type that depends on n; for MergedNgrams.
    class Grams;
    Grams& Table() { return *grams_; }
    unsigned N() const { return n_; }

  private:
    unsigned n_;
    VocabWordTable dictionary_{64};
    std::unique_ptr<Grams> grams_;
};

// The n-grams of several tallies, merged.
class MergedNgrams {
  public:
    // A distinct n-gram: its count, the ordinal of its first occurrence among the n-grams of
    // the text, and what Spell takes.
    struct Gram {
        std::uint64_t count;
        std::uint64_t first;
        std::uint64_t ref;
    };

    // Merges `tallies` (all of n words; their tables are emptied) on up to `threads`
    // threads. `piece_start[i]` is the ordinal of piece i's first n-gram in the text.
    MergedNgrams(const std::vector<NgramTally*>& tallies,
                 const std::vector<std::uint64_t>& piece_start, unsigned threads);
    MergedNgrams(const MergedNgrams&) = delete;
    MergedNgrams& operator=(const MergedNgrams&) = delete;
    ~MergedNgrams();

    // Every distinct n-gram, in no particular order, gathered on up to `threads` threads.
    std::vector<Gram> Grams(unsigned threads) const;
    // The words of the n-gram of `ref`, joined by one space.
    std::string Spell(std::uint64_t ref) const;

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace analysis
