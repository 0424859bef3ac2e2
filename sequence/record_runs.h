// The sequence document driven as the window drives it for a file that holds one record:
// its word table, and its walk with the zooms that follow, for the callers that compute
// record by record (the command line, the Python module). No Qt.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "input/source.h"
#include "sequence/dnadoc.h"

// One computed walk, copied out of the document.
struct RecordWalk {
    int64_t first, last, scale, blocks, base, max_step, whole_first, whole_last;
    std::vector<int64_t> points;  // The level after each block, relative to base.
};

// Computes the word table of words of `length` bases into a new document `doc` over the
// record that `opener` opens, on `threads` threads; the document's flags say how its read
// ended (m_OpenFailed, m_InputChanged).
void RunRecordTable(CDnaDoc& doc, const input::Opener& opener, uint16_t length, int threads);

// Walks the record that `opener` opens with a new document `doc`: each base whose flag in
// `up` (a, c, g, t) is set steps up, the others down; the whole sequence first, then each
// zoom (first, last) in order, as the zoom dialog would. Returns the walks computed; stops at
// a read that failed, an input that changed or a record without a sequence, which the
// document's flags then say (m_OpenFailed, m_InputChanged, m_NoSequence).
std::vector<RecordWalk> RunRecordWalks(CDnaDoc& doc, const input::Opener& opener,
                                       const bool (&up)[4],
                                       const std::vector<std::pair<int64_t, int64_t>>& zooms,
                                       int threads);
