// How the walk analyses (skew, dfa) read their inputs from the module: each input front to
// back into the analysis, only the record that `record` chooses when it is given, failing as
// the command line fails.
#pragma once

#include <optional>
#include <string>

#include "python/inputs.h"
#include "python/interruptible.h"
#include "records/sequence_sink.h"

namespace pyquorvel {

// Reads `input` into `sink` on `threads` threads. Throws the Failure the command line reports:
// the input unreadable or no sequence file, changed while read, a chosen record without a
// sequence, or no record that `record` chooses (a usage Failure naming the first ten there
// are, its message headed by `command`). Returns false, having read less, when `stop` was set.
// With `rna`, U (either case) is read as T.
bool ReadWalkInput(const std::string& command, NamedSource& input,
                   const std::optional<std::string>& record, records::SequenceSink& sink,
                   int threads, const StopFlag& stop, bool rna = false);

}  // namespace pyquorvel
