#include "analysis/wordstat/distance.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "analysis/kmers/kmer_code.h"
#include "analysis/kmers/kmer_threads.h"
#include "analysis/wordstat/expectation.h"
#include "analysis/wordstat/one_record.h"
#include "analysis/wordstat/shared_count.h"
#include "analysis/wordstat/shared_table.h"
#include "analysis/wordstat/shorter_words.h"

namespace analysis {
namespace {

struct MethodName {
    DistanceMethod method;
    const char* name;
};
constexpr MethodName kMethods[] = {
    {DistanceMethod::kDelta, "delta"},     {DistanceMethod::kCv, "cv"},
    {DistanceMethod::kD2Star, "d2star"},   {DistanceMethod::kD2S, "d2s"},
    {DistanceMethod::kJaccard, "jaccard"}, {DistanceMethod::kMash, "mash"},
};

// Up to this k a set's words are held as 32 bits in buckets of the bits above (at most 2^16).
constexpr int kMaxBucketedK = 24;
// From this many sets on, the words shared are counted for all pairs at once (SharedTable).
constexpr std::size_t kTableInputs = 8;

bool CountsWords(DistanceMethod method) {
    return method == DistanceMethod::kCv || method == DistanceMethod::kD2Star ||
           method == DistanceMethod::kD2S;
}

bool SetsOfWords(DistanceMethod method) {
    return method == DistanceMethod::kJaccard || method == DistanceMethod::kMash;
}

// The word lengths the profile of `settings` needs besides k.
std::vector<int> ProfileLengths(const DistanceSettings& settings) {
    if (settings.method == DistanceMethod::kCv)
        return settings.k == 2 ? std::vector<int>{1} : std::vector<int>{settings.k - 1, settings.k - 2};
    return ExpectationLengths(settings.k, settings.order);
}

std::uint64_t Part(std::uint64_t code, int k, int start, int length) {
    return (code >> (2 * (k - start - length))) & ((std::uint64_t{1} << (2 * length)) - 1);
}

std::uint64_t Total(const KmerCounts& counts) {
    std::uint64_t total = 0;
    counts.ForEach([&](std::uint64_t, std::uint64_t n) { total += n; });
    return total;
}

// The composition vector of CVTree (Qi, Wang & Hao 2004, "Whole proteome prokaryote
// phylogeny without sequence alignment: a K-string composition approach", J. Mol. Evol. 58):
// a(w) = (p(w) - p0(w)) / p0(w), with p the frequencies of the words of each
// length and p0(w) = p(w1..wk-1) p(w2..wk) / p(w2..wk-1) the order k - 2 prediction; 0
// where p0 is 0.
std::vector<double> CompositionVector(const KmerSpectrum& spectrum, const EdgeCounts& edges) {
    const int k = spectrum.k;
    const ShorterWords words(spectrum, edges);
    const double n_k = static_cast<double>(spectrum.words);
    const double n_long = static_cast<double>(k == 2 ? words.Bases() : Total(words.Table(k - 1)));
    const double n_short = static_cast<double>(k == 2 ? 1 : Total(words.Table(k - 2)));
    std::vector<double> a(std::size_t{1} << (2 * k), 0.0);
    for (std::uint64_t code = 0; code < a.size(); ++code) {
        const double first = static_cast<double>(words.Count(k - 1, Part(code, k, 0, k - 1))) / n_long;
        const double last = static_cast<double>(words.Count(k - 1, Part(code, k, 1, k - 1))) / n_long;
        const double middle =
            k == 2 ? 1 : static_cast<double>(words.Count(k - 2, Part(code, k, 1, k - 2))) / n_short;
        const double p0 = middle == 0 ? 0 : first * last / middle;
        if (p0 > 0) a[code] = (static_cast<double>(spectrum.counts.Count(code)) / n_k - p0) / p0;
    }
    return a;
}

// The centred both-strand counts X~(w) = X(w) - n p(w) of CAFE (Lu et al. 2017, "CAFE:
// aCcelerated Alignment-FrEe sequence analysis", Nucleic Acids Res. 45, W554; after
// Reinert, Chew, Sun & Waterman 2009, "Alignment-free sequence comparison (I): statistics
// and power", J. Comput. Biol. 16, and Wan, Reinert, Sun & Waterman 2010, "Alignment-free
// sequence comparison (II): theoretical power of comparison statistics", J. Comput. Biol.
// 17): X the count of w on both strands, n the words
// counted on both, p(w) its probability under the Markov chain of order r fitted to both
// strands. For d2* each is divided by sqrt(n p(w)), 0 where that is 0.
std::vector<double> CentredCounts(const KmerSpectrum& spectrum, const EdgeCounts& edges, int order,
                                  bool standardised) {
    const int k = spectrum.k;
    const ShorterWords words(spectrum, edges);
    const MarkovModel model(words, k, order, true, spectrum.words);
    // The model's expected counts are over the (r+1)-words; n p(w) is over the k-words.
    const double n = 2.0 * static_cast<double>(spectrum.words);
    const double scale = order == 0 ? 1 : n / static_cast<double>(Total(words.Table(order + 1)));
    std::vector<double> centred(std::size_t{1} << (2 * k), 0.0);
    for (std::uint64_t code = 0; code < centred.size(); ++code) {
        const std::uint64_t other = ReverseComplement(code, k);
        const double x = static_cast<double>(spectrum.counts.Count(std::min(code, other))) * (other == code ? 2 : 1);
        const double np = model.Expected(code) * scale;
        centred[code] = standardised ? (np > 0 ? (x - np) / std::sqrt(np) : 0) : x - np;
    }
    return centred;
}

void FillSet(const KmerSpectrum& spectrum, DistanceProfile& profile) {
    profile.distinct = spectrum.counts.Distinct();
    if (spectrum.k <= kDenseMaxK) {
        profile.bits.assign((std::size_t{1} << (2 * spectrum.k)) / 64 + 1, 0);
        spectrum.counts.ForEach([&](std::uint64_t code, std::uint64_t) {
            profile.bits[code / 64] |= std::uint64_t{1} << (code % 64);
        });
        return;
    }
    // Half the memory, and twice the words compared at once.
    const int high = std::max(0, 2 * spectrum.k - 32);
    const auto fill_buckets = [&](const auto& for_each_ascending) {
        profile.starts.assign((std::size_t{1} << high) + 1, 0);
        profile.low.resize(profile.distinct);
        std::size_t at = 0;
        for_each_ascending([&](std::uint64_t code) {
            ++profile.starts[(code >> 32) + 1];
            profile.low[at++] = static_cast<std::uint32_t>(code);
        });
        for (std::size_t b = 1; b < profile.starts.size(); ++b) profile.starts[b] += profile.starts[b - 1];
    };
    // Binned counts are visited in code order already: their words go straight to the buckets.
    if (spectrum.counts.IsBinned() && spectrum.k <= kMaxBucketedK) {
        fill_buckets([&](const auto& put) {
            spectrum.counts.ForEach([&](std::uint64_t code, std::uint64_t) { put(code); });
        });
        return;
    }
    std::vector<std::uint64_t> codes(profile.distinct);
    std::size_t at = 0;
    spectrum.counts.ForEach([&](std::uint64_t code, std::uint64_t) { codes[at++] = code; });
    if (!spectrum.counts.IsBinned()) std::sort(codes.begin(), codes.end());
    if (spectrum.k > kMaxBucketedK) {
        profile.codes = std::move(codes);
        return;
    }
    fill_buckets([&](const auto& put) {
        for (const std::uint64_t code : codes) put(code);
    });
}

double Cosine(const std::vector<double>& a, const std::vector<double>& b, double norm_a, double norm_b) {
    if (norm_a == 0 || norm_b == 0) return 0;
    double dot = 0;
    for (std::size_t i = 0; i < a.size(); ++i) dot += a[i] * b[i];
    return dot / (norm_a * norm_b);
}

// d2S of Wan et al. 2010: the centred counts weighted by 1 / sqrt(X~^2 + Y~^2).
double D2Shepherd(const std::vector<double>& x, const std::vector<double>& y) {
    double d2s = 0, xx = 0, yy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double both = std::sqrt(x[i] * x[i] + y[i] * y[i]);
        if (both == 0) continue;
        d2s += x[i] * y[i] / both;
        xx += x[i] * x[i] / both;
        yy += y[i] * y[i] / both;
    }
    return xx == 0 || yy == 0 ? 0 : d2s / (std::sqrt(xx) * std::sqrt(yy));
}

std::uint64_t Shared(const DistanceProfile& a, const DistanceProfile& b) {
    std::uint64_t shared = 0;
    if (!a.bits.empty()) {
        for (std::size_t i = 0; i < a.bits.size(); ++i)
            shared += static_cast<std::uint64_t>(__builtin_popcountll(a.bits[i] & b.bits[i]));
        return shared;
    }
    if (!a.starts.empty()) {
        for (std::size_t bucket = 0; bucket + 1 < a.starts.size(); ++bucket)
            shared += SharedCount(a.low.data() + a.starts[bucket], a.starts[bucket + 1] - a.starts[bucket],
                                  b.low.data() + b.starts[bucket], b.starts[bucket + 1] - b.starts[bucket]);
        return shared;
    }
    return SharedCount(a.codes.data(), a.codes.size(), b.codes.data(), b.codes.size());
}

}  // namespace

std::optional<DistanceMethod> DistanceMethodNamed(const std::string& name) {
    for (const MethodName& m : kMethods)
        if (name == m.name) return m.method;
    return std::nullopt;
}

const char* DistanceMethodName(DistanceMethod method) {
    for (const MethodName& m : kMethods)
        if (method == m.method) return m.name;
    return "";
}

int DefaultDistanceK(DistanceMethod method) {
    switch (method) {
        case DistanceMethod::kDelta: return 2;
        case DistanceMethod::kCv: return 6;
        case DistanceMethod::kD2Star:
        case DistanceMethod::kD2S: return 8;
        case DistanceMethod::kJaccard:
        case DistanceMethod::kMash: return 21;
    }
    return 21;
}

std::string DistanceSettingsError(const DistanceSettings& s) {
    const std::string name = DistanceMethodName(s.method);
    if (s.method == DistanceMethod::kDelta && s.k != 2)
        return "--method delta compares dinucleotides: it takes no -k but 2";
    if (CountsWords(s.method) && (s.k < 2 || s.k > kDenseMaxK))
        return "--method " + name + " takes -k from 2 to 12, not " + std::to_string(s.k);
    if (SetsOfWords(s.method) && (s.k < 1 || s.k > kMaxKmerLength))
        return "--method " + name + " takes -k from 1 to 31, not " + std::to_string(s.k);
    const bool d2 = s.method == DistanceMethod::kD2Star || s.method == DistanceMethod::kD2S;
    if (d2 && (s.order < 0 || s.order > s.k - 2))
        return "--order must be 0 to k-2 = " + std::to_string(s.k - 2) + ", not " + std::to_string(s.order);
    if (!d2 && s.order != 0) return "--order goes with --method d2star or d2s";
    return "";
}

ProfileCounter::ProfileCounter(const DistanceSettings& settings, bool per_record, Done done)
    : settings_(settings), done_(std::move(done)) {
    if (settings.method == DistanceMethod::kDelta) {
        signatures_ = std::make_unique<SignatureCounter>(
            SignatureSettings{0, 0, per_record, settings.threads}, [this](SignatureResult&& result) {
                DistanceProfile profile;
                profile.record = result.record;
                profile.signature = result.whole;
                done_(std::move(profile));
            });
        sink_ = signatures_.get();
        return;
    }
    KmerSettings kmers;
    kmers.k = settings.k;
    kmers.canonical = settings.method != DistanceMethod::kCv;
    kmers.per_record = per_record;
    kmers.threads = settings.threads;
    if (SetsOfWords(settings.method)) {
        kmers_ = std::make_unique<KmerCounter>(kmers, [this](KmerSpectrum&& spectrum) {
            DistanceProfile profile;
            profile.record = spectrum.record;
            FillSet(spectrum, profile);
            done_(std::move(profile));
        });
        sink_ = kmers_.get();
        return;
    }
    edges_ = std::make_unique<EdgeCounter>(
        kmers, ProfileLengths(settings), [this](KmerSpectrum&& spectrum, EdgeCounts&& edges) {
            DistanceProfile profile;
            profile.record = spectrum.record;
            profile.vector = settings_.method == DistanceMethod::kCv
                                 ? CompositionVector(spectrum, edges)
                                 : CentredCounts(spectrum, edges, settings_.order,
                                                 settings_.method == DistanceMethod::kD2Star);
            done_(std::move(profile));
        });
    sink_ = edges_.get();
}

ProfileCounter::~ProfileCounter() = default;

void ProfileCounter::BeginRecord(const records::RecordInfo& info) { sink_->BeginRecord(info); }
void ProfileCounter::Characters(const char* p, std::size_t n) { sink_->Characters(p, n); }
void ProfileCounter::EndRecord() { sink_->EndRecord(); }

void ProfileCounter::Finish() {
    if (signatures_) signatures_->Finish();
    if (edges_) edges_->Finish();
    if (kmers_) kmers_->Finish();
}

int ProfileCounter::Records() const {
    return signatures_ ? signatures_->Records() : edges_ ? edges_->Records() : kmers_->Records();
}

std::vector<std::vector<DistanceProfile>> ProfileInputs(
    std::size_t inputs, const DistanceSettings& settings, bool per_record,
    const std::function<bool(std::size_t, records::SequenceSink&, int)>& read) {
    // A genome of a few megabases keeps one thread busy for a fraction of a second, too
    // little to share out: inputs go side by side, each on its share of the threads.
    const int side_by_side = std::max(1, std::min<int>(settings.threads, static_cast<int>(inputs)));
    DistanceSettings each = settings;
    each.threads = std::max(1, settings.threads / side_by_side);
    std::vector<std::vector<DistanceProfile>> profiles(inputs);
    std::atomic<std::size_t> next{0};
    KmerThreads threads;
    threads.Run(side_by_side, [&](int) {
        for (std::size_t i; (i = next++) < inputs;) {
            std::vector<DistanceProfile> found;
            ProfileCounter counter(each, per_record,
                                   [&](DistanceProfile&& profile) { found.push_back(std::move(profile)); });
            if (!read(i, counter, each.threads) || counter.Records() == 0) continue;
            counter.Finish();
            profiles[i] = std::move(found);
        }
    });
    return profiles;
}

DistanceProfile ProfileOf(const std::string& sequence, const DistanceSettings& settings) {
    DistanceProfile result;
    ProfileCounter counter(settings, false, [&](DistanceProfile&& profile) { result = std::move(profile); });
    CountOneRecord(counter, sequence);
    return result;
}

std::vector<std::vector<double>> DistanceMatrix(const std::vector<DistanceProfile>& profiles,
                                                const DistanceSettings& settings) {
    const std::size_t n = profiles.size();
    // Many sets of words held in buckets share their words faster all at once than pair by pair.
    std::vector<std::uint64_t> table;
    if (SetsOfWords(settings.method) && n >= kTableInputs && !profiles[0].starts.empty())
        table = SharedTable(profiles, settings.threads, settings.abandon);
    std::vector<double> norms(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (const double v : profiles[i].vector) norms[i] += v * v;
    for (double& norm : norms) norm = std::sqrt(norm);
    const auto distance = [&](std::size_t i, std::size_t j) -> double {
        const DistanceProfile& a = profiles[i];
        const DistanceProfile& b = profiles[j];
        switch (settings.method) {
            case DistanceMethod::kDelta:
                // Karlin reports delta* x1000.
                return 1000 * DeltaStar(a.signature, b.signature);
            case DistanceMethod::kCv:
            case DistanceMethod::kD2Star:
                // CVTree's D = (1 - C) / 2 and d2* = (1 - D2* / (|X~| |Y~|)) / 2 (Reinert et al.
                // 2009) are both half of one minus a cosine.
                return std::max(0.0, (1 - Cosine(a.vector, b.vector, norms[i], norms[j])) / 2);
            case DistanceMethod::kD2S:
                return std::max(0.0, (1 - D2Shepherd(a.vector, b.vector)) / 2);
            case DistanceMethod::kJaccard:
            case DistanceMethod::kMash: {
                const std::uint64_t shared = table.empty() ? Shared(a, b) : table[i * n + j];
                const std::uint64_t either = a.distinct + b.distinct - shared;
                const double j = either == 0 ? 1 : static_cast<double>(shared) / static_cast<double>(either);
                if (settings.method == DistanceMethod::kJaccard) return 1 - j;
                // Ondov et al. 2016, "Mash: fast genome and metagenome distance estimation
                // using MinHash", Genome Biol. 17:132; 1 when nothing is shared.
                if (j == 0) return 1;
                return j >= 1 ? 0 : -std::log(2 * j / (1 + j)) / settings.k;
            }
        }
        return 0;
    };
    std::vector<std::vector<double>> matrix(n, std::vector<double>(n, 0.0));
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
    std::atomic<std::size_t> next{0};
    KmerThreads threads;
    threads.Run(std::max(1, std::min<int>(settings.threads, static_cast<int>(pairs.size()))), [&](int) {
        for (std::size_t p; (p = next++) < pairs.size();) {
            if (settings.abandon != nullptr && settings.abandon->load()) return;
            const auto [i, j] = pairs[p];
            matrix[i][j] = matrix[j][i] = distance(i, j);
        }
    });
    return matrix;
}

}  // namespace analysis
