// Reads back what the kmers command writes, told apart by the first byte that is not blank:
// a counts file, JSON or TSV, table by table, into a merge. TSV and JSON are parsed as they
// stream in, so memory never grows with the text and the first wrong line stops the reading
// (messages name the line); a counts file is handed to the merge whole, which reads its rows
// as it merges. Only tables of rows can be summed: a histogram, a table cut by --top or
// --min-count or one of other settings is refused. Messages quote words of the file as they
// are: whoever prints them makes them safe for a terminal. No Qt.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analysis/kmers/kmer_merge.h"
#include "input/source.h"

namespace analysis {

// Adds every table in `source` to `merge`, where a counts file's faults found later are told
// under `name`; returns what stopped it (refused: the tables are whole but cannot be summed;
// else: not readable), or nothing.
std::optional<KmerMergeProblem> ReadKmerTables(std::unique_ptr<input::Source> source,
                                               const std::string& name, KmerMerge& merge);

}  // namespace analysis
