#include "analysis/vocab/concordance_texts.h"

#include <algorithm>
#include <exception>

namespace analysis {

void FindConcordances(std::size_t texts,
                      const std::function<std::unique_ptr<input::Source>(std::size_t)>& open,
                      const ConcordanceRun& run,
                      const std::function<void(ConcordanceLine&&)>& give,
                      const std::function<void(std::size_t, std::uint64_t)>& searched) {
    // Sorted lines are all held; lines in file order are given as they are found, and the
    // search stops once `max` of them are.
    const bool sorted = !run.sort.empty();
    std::vector<ConcordanceLine> held;
    std::uint64_t given = 0;
    for (std::size_t i = 0; i < texts; ++i) {
        if (!sorted && run.max && given >= *run.max) break;
        const std::unique_ptr<input::Source> source = open(i);
        std::uint64_t replaced = 0;
        try {
            replaced = FindConcordance(*source, run.options, [&](ConcordanceLine&& line) {
                line.text = i;
                if (sorted) {
                    held.push_back(std::move(line));
                    return true;
                }
                give(std::move(line));
                return !run.max || ++given < *run.max;
            });
        } catch (const std::exception& failure) {
            throw ConcordanceTextError(i, failure.what());
        }
        searched(i, replaced);
    }
    if (!sorted) return;
    SortConcordance(held, run.sort);
    std::size_t shown = held.size();
    if (run.max && *run.max < shown) shown = static_cast<std::size_t>(*run.max);
    for (std::size_t j = 0; j < shown; ++j) give(std::move(held[j]));
}

}  // namespace analysis
