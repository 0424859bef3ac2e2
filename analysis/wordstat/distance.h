// Alignment-free distances between genomes by their words, every pair of inputs by one
// method:
//   delta    Karlin's delta* between genomic signatures (signature.h), x1000;
//   cv       the composition-vector distance of CVTree (Qi, Wang & Hao 2004);
//   d2star   the d2* dissimilarity (Reinert et al. 2009) and
//   d2s      the d2S dissimilarity (Wan et al. 2010), each sequence's background a Markov
//            chain of order `order` over both strands, on both-strand counts, as CAFE (Lu et
//            al. 2017) defines them;
//   jaccard  1 - J, J the exact Jaccard index of the sets of canonical k-mers, and
//   mash     the Mash distance -1/k ln(2J / (1 + J)) from that exact J (1 when J = 0).
// Each input is reduced once to a profile; the pairs are then computed on several threads,
// with results that do not depend on the threads. No Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/kmers/kmers.h"
#include "analysis/wordstat/edge_counter.h"
#include "analysis/wordstat/signature_counter.h"

namespace analysis {

enum class DistanceMethod { kDelta, kCv, kD2Star, kD2S, kJaccard, kMash };

struct DistanceSettings {
    DistanceMethod method = DistanceMethod::kMash;
    int k = 21;
    int order = 0;  // d2star, d2s: the background's Markov order, 0 to k - 2.
    int threads = 1;
    // Set by a caller that may give the matrix up: once it reads true, DistanceMatrix stops
    // within a pair (or a bucket of shared words) on each thread, and its matrix is no result.
    const std::atomic<bool>* abandon = nullptr;
};

// The method named `name` ("delta", "cv", ...), or nothing.
std::optional<DistanceMethod> DistanceMethodNamed(const std::string& name);
const char* DistanceMethodName(DistanceMethod method);
// The k a method uses when none is given: 2 for delta (dinucleotides), 6 for cv, 8 for d2star
// and d2s, 21 for jaccard and mash.
int DefaultDistanceK(DistanceMethod method);
// Why `settings` cannot be used, in the command line's words; empty when they can. cv, d2star
// and d2s take k from 2 to 12, jaccard and mash 1 to 31, delta only 2.
std::string DistanceSettingsError(const DistanceSettings& settings);

// What one input is reduced to, by method: its signature (delta), its composition vector
// (cv), its centred counts (d2star, d2s) or its set of canonical k-mers (jaccard, mash).
struct DistanceProfile {
    records::RecordInfo record;  // The record, when profiled per record.
    Signature signature;                // delta.
    std::vector<double> vector;         // cv: a(w); d2star: (X - np) / sqrt(np); d2s: X - np.
    std::vector<std::uint64_t> bits;    // jaccard, mash, k <= 12: one bit a canonical word.
    // jaccard, mash, 12 < k <= 24: the canonical words, ascending, as their low 32 bits in
    // buckets of the bits above: bucket b holds low[starts[b] .. starts[b + 1]).
    std::vector<std::uint32_t> low;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint64_t> codes;   // jaccard, mash, k > 24: the canonical words, ascending.
    std::uint64_t distinct = 0;         // jaccard, mash: the words in the set.
};

// Reduces the records handed to it, pooled or one by one, to profiles for `settings`.
class ProfileCounter : public records::SequenceSink {
  public:
    using Done = std::function<void(DistanceProfile&&)>;
    // Requires DistanceSettingsError(settings) to be empty.
    ProfileCounter(const DistanceSettings& settings, bool per_record, Done done);
    ~ProfileCounter() override;

    void BeginRecord(const records::RecordInfo& info) override;
    void Characters(const char* p, std::size_t n) override;
    void EndRecord() override;
    // Hands over the pooled profile (when not per record). Call once, after the last record.
    void Finish();
    int Records() const;

  private:
    DistanceSettings settings_;
    Done done_;
    std::unique_ptr<SignatureCounter> signatures_;
    std::unique_ptr<EdgeCounter> edges_;
    std::unique_ptr<KmerCounter> kmers_;
    records::SequenceSink* sink_ = nullptr;
};

// The profiles of `inputs` inputs, several read side by side when there are more inputs than
// one needs threads for: read(i, sink, threads) hands input i's records to `sink` on up to
// `threads` threads and says whether all of them could be read (else the input gives no
// profile). Returns each input's profiles (one, or one a record), in input order; `read` is
// called from several threads at once, each time for another input.
std::vector<std::vector<DistanceProfile>> ProfileInputs(
    std::size_t inputs, const DistanceSettings& settings, bool per_record,
    const std::function<bool(std::size_t, records::SequenceSink&, int)>& read);

// The profile of one sequence, handed over as one record.
DistanceProfile ProfileOf(const std::string& sequence, const DistanceSettings& settings);

// The symmetric matrix of distances between every pair of `profiles`, row by row, with 0 on
// the diagonal, computed on settings.threads threads.
std::vector<std::vector<double>> DistanceMatrix(const std::vector<DistanceProfile>& profiles,
                                                const DistanceSettings& settings);

}  // namespace analysis
