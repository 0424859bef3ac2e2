// Counts and ranks the words of a whole source on several threads, with exactly the ranking
// of counting it on one. The input is cut into chunks; each chunk is counted into a counter
// of its own, and the chunks' counters are appended to the result in file order, which keeps
// the order of first occurrence. A seekable source is cut at fixed offsets and each thread
// reads its own chunk, with no lock: a chunk counts the tokens that start in it, reading on
// past its end for the last one. Any other source is read in order, one chunk at a time, and
// cut just after white space. The appends run on the same threads while others count, and the
// chunks' counters take a few megabytes per thread at most, so memory stays flat. No Qt.
#pragma once

#include <cstddef>
#include <vector>

#include "input/source.h"
#include "text/word_counter.h"

namespace parallel_word_count {

// Chunks of this many bytes: large enough that appending a chunk's distinct words costs
// little next to counting them, small enough that a chunk's counter takes a few megabytes.
inline constexpr std::size_t kDefaultChunkBytes = std::size_t{2} << 20;

// Counts every word of `source` up to its end or its first Ctrl-Z on `threads` threads (at
// least 1), each word's bucket given by `bucket_of`, and ranks them into `ranked` as
// WordCounter::Ranked(limit) would for the whole text counted on one thread (the rows' order
// fields are comparable only within a bucket). A seekable source is read from its start, any
// other from its current position. Returns false on a read error. Throws std::bad_alloc when
// memory runs out, and what `bucket_of` throws.
bool CountAndRank(input::Source& source, int threads, std::size_t chunk_bytes,
                  const WordCounter::NewWord& bucket_of, std::size_t limit,
                  std::vector<WordCounter::Entry>& ranked);

}  // namespace parallel_word_count
