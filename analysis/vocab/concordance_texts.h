// A concordance over several texts, searched one after another: its lines in file order,
// as they are found (the search stops once enough are), or sorted by the words around them
// once every text is read, then cut. No Qt; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/vocab/concordance.h"
#include "input/source.h"

namespace analysis {

// Thrown when text `text()` cannot be searched; what() says why (the reader's reason).
class ConcordanceTextError : public std::runtime_error {
  public:
    ConcordanceTextError(std::size_t text, const std::string& why)
        : std::runtime_error(why), text_(text) {}
    std::size_t text() const { return text_; }

  private:
    std::size_t text_;
};

struct ConcordanceRun {
    ConcordanceOptions options;
    std::vector<ConcordanceSortKey> sort;  // None: the lines in file order.
    std::optional<std::uint64_t> max;      // At most this many lines.
};

// Searches texts 0 to `texts` - 1 in turn, each opened by `open(i)` when its turn comes
// (which may throw), and hands each line to `give`, its `text` set to the text it is from;
// `searched(i, replaced)` follows each text, with its ill-formed byte sequences replaced.
// In file order, no text is opened once `max` lines are given. Throws what `open` throws, and
// ConcordanceTextError for a text that cannot be searched.
void FindConcordances(std::size_t texts,
                      const std::function<std::unique_ptr<input::Source>(std::size_t)>& open,
                      const ConcordanceRun& run,
                      const std::function<void(ConcordanceLine&&)>& give,
                      const std::function<void(std::size_t, std::uint64_t)>& searched);

}  // namespace analysis
