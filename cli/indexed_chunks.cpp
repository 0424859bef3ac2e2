#include "cli/indexed_chunks.h"

#include <optional>
#include <string>

namespace cli {

bool IndexedChunks::Next(Piece& piece) {
    records::SingleGenBankChunks::Piece read;
    read.held = piece.held;
    const bool got = chunks_.Next(read);
    piece = {read.bytes, read.size, read.index, Start(read.start), read.held};
    return got;
}

parallel_table::KnownChunks::Outcome IndexedChunks::Finish() {
    std::string error;
    std::optional<records::SequenceLineStart> rest;
    const std::optional<records::SingleGenBankRecord> record = chunks_.Finish(error, rest);
    Outcome outcome;
    outcome.abandoned = !record && chunks_.ReadEveryChunk();
    // No starts: a line opened with a number right after a position number, which the table
    // reads otherwise than the index.
    if (!record || record->chunk_starts.empty()) return outcome;
    outcome.held = true;
    outcome.section_begin = record->chunk_starts.front().offset - begin_;
    outcome.has_rest = rest.has_value();
    if (rest) outcome.rest = Start(*rest);
    return outcome;
}

}  // namespace cli
