#include "analysis/walk/dfa_fluctuation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

#include "analysis/walk/dfa_int256.h"

namespace analysis {
namespace {

// Within a box, t = 0..n-1 counts the points and s_t is the walk since the box began (y less
// its value before the box): the residuals of a polynomial fit do not change when y is
// shifted, and s stays within n, so the moments stay small.
//   a = sum s_t, b = sum t s_t, c = sum s_t^2, d = sum t^2 s_t.
template <typename Int>
struct Moments {
    Int a = 0, b = 0, c = 0, d = 0;
    Int level = 0;   // s after the last point.
    Int length = 0;  // Points so far.

    // Continues with a segment whose moments are taken in its own frame.
    template <typename Segment>
    void Append(const Segment& seg) {
        const Int m = seg.length, s = level, t = length;
        const Int sum_t = m * (m - 1) / 2;                 // sum of t over the segment
        const Int sum_t2 = (m - 1) * m * (2 * m - 1) / 6;  // sum of t^2
        d += s * (t * t * m + 2 * t * sum_t + sum_t2) + t * t * seg.a + 2 * t * seg.b + seg.d;
        b += t * m * s + s * sum_t + t * seg.a + seg.b;
        c += m * s * s + 2 * s * seg.a + seg.c;
        a += m * s + seg.a;
        level += seg.level;
        length += m;
    }
};

// The moments of the first `length` steps of a byte value (its lowest bit first), with the
// sums of t and t^2 over those steps that appending them needs.
struct StepMoments {
    std::int32_t a, b, c, d, level, length, sum_t, sum_t2;
};

// kStepMoments[length][v] for length 0..8: the steps of v's lowest `length` bits.
using StepTable = std::array<std::array<StepMoments, 256>, 9>;
StepTable MakeStepMoments() {
    StepTable table{};
    for (int length = 0; length <= 8; ++length)
        for (int v = 0; v < 256; ++v) {
            StepMoments m{0, 0, 0, 0, 0, length, 0, 0};
            for (int t = 0; t < length; ++t) {
                m.level += (v >> t) & 1 ? 1 : -1;
                m.a += m.level;
                m.b += t * m.level;
                m.c += m.level * m.level;
                m.d += t * t * m.level;
                m.sum_t += t;
                m.sum_t2 += t * t;
            }
            table[length][v] = m;
        }
    return table;
}
const StepTable kStepMoments = MakeStepMoments();

// Pieces this long keep every moment well within 64 bits (d < n^4 = 2^48).
constexpr std::int64_t kPiece = 4096;

// Runs `work` on `threads` threads, the calling one among them, but on no more than there are
// `units` of work for.
template <typename Work>
void RunOnThreads(const Work& work, unsigned threads, std::size_t units) {
    const unsigned helpers = static_cast<unsigned>(
        std::max<std::size_t>(std::min<std::size_t>(std::max(threads, 1u), units), 1) - 1);
    std::vector<std::thread> pool;
    try {
        for (unsigned i = 0; i < helpers; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // A thread the system refuses only makes the sums take longer.
    }
    work();
    for (std::thread& thread : pool) thread.join();
}

// The moments of the points first .. first + n - 1, for n <= kPiece: whole bytes at a time,
// and the parts of bytes at the ends.
Moments<std::int64_t> PieceMoments(const DfaSeries& series, std::int64_t first, std::int64_t n) {
    const std::uint8_t* const bytes = series.bytes();
    std::int64_t a = 0, b = 0, c = 0, d = 0, s = 0, t = 0;
    const auto append = [&](const StepMoments& m) {
        const std::int64_t length = m.length;
        d += s * (t * t * length + 2 * t * m.sum_t + m.sum_t2) + t * t * m.a + 2 * t * m.b + m.d;
        b += t * length * s + s * m.sum_t + t * m.a + m.b;
        c += length * s * s + 2 * s * m.a + m.c;
        a += length * s + m.a;
        s += m.level;
        t += length;
    };
    std::int64_t i = first;
    const std::int64_t end = first + n;
    if (const int offset = static_cast<int>(i & 7); offset != 0) {
        const int length = static_cast<int>(std::min<std::int64_t>(8 - offset, n));
        append(kStepMoments[length][bytes[i >> 3] >> offset]);
        i += length;
    }
    for (; end - i >= 8; i += 8) {
        const StepMoments& m = kStepMoments[8][bytes[i >> 3]];
        d += s * (8 * t * t + 56 * t + 140) + t * t * m.a + 2 * t * m.b + m.d;
        b += 8 * t * s + 28 * s + t * m.a + m.b;
        c += 8 * s * s + 2 * s * m.a + m.c;
        a += 8 * s + m.a;
        s += m.level;
        t += 8;
    }
    if (i < end) append(kStepMoments[end - i][bytes[i >> 3]]);
    return {a, b, c, d, s, t};
}

// The walk's running sums at every kSampleSteps-th point, in the series' own frame: over the
// points i < j kSampleSteps, with y_i the walk after point i, the sums of y_i, i y_i, y_i^2
// and i^2 y_i modulo 2^128, and the walk before point j kSampleSteps. The moments of any run
// of points between two samples are their differences moved into the run's frame: every step
// is a sum, difference or product, so they come out exact modulo 2^128, which is exact, for
// the true moments fit in 127 bits.
// Every 2048 points: 72 bytes of sums, 0.28 bits a point.
constexpr std::int64_t kSampleSteps = 2048;

struct RunningSums {
    UInt128 a = 0, b = 0, c = 0, d = 0;
    std::int64_t level = 0;
};

// Sums of t and t^2 over t = 0..m-1.
UInt128 SumOfT(std::int64_t m) { return static_cast<UInt128>(m) * (m - 1) / 2; }
UInt128 SumOfT2(std::int64_t m) { return static_cast<UInt128>(m) * (m - 1) * (2 * m - 1) / 6; }
UInt128 Ring(std::int64_t value) { return static_cast<UInt128>(static_cast<Int128>(value)); }

// The running sums after `sums`, a sample at point q, and the m points from q on, whose
// moments in their own frame are `run`.
RunningSums Advance(const RunningSums& sums, std::int64_t q, const Moments<std::int64_t>& run) {
    const std::int64_t m = run.length;
    const UInt128 level = Ring(sums.level), uq = Ring(q), um = Ring(m);
    const UInt128 da = um * level + Ring(run.a);
    const UInt128 db = uq * da + level * SumOfT(m) + Ring(run.b);
    const UInt128 dc = 2 * level * da - um * level * level + Ring(run.c);
    const UInt128 dd = 2 * uq * db - uq * uq * da + level * SumOfT2(m) + Ring(run.d);
    return {sums.a + da, sums.b + db, sums.c + dc, sums.d + dd, sums.level + run.level};
}

// The moments of the points from sample `first` to sample `last`, in their own frame.
Moments<Int128> BetweenSamples(const std::vector<RunningSums>& samples, std::int64_t first,
                               std::int64_t last) {
    const RunningSums& from = samples[static_cast<std::size_t>(first)];
    const RunningSums& to = samples[static_cast<std::size_t>(last)];
    const std::int64_t q = first * kSampleSteps, m = (last - first) * kSampleSteps;
    const UInt128 level = Ring(from.level), uq = Ring(q), um = Ring(m);
    const UInt128 da = to.a - from.a, db = to.b - from.b, dc = to.c - from.c, dd = to.d - from.d;
    Moments<Int128> run;
    run.a = static_cast<Int128>(da - um * level);
    run.b = static_cast<Int128>(db - uq * da - level * SumOfT(m));
    run.c = static_cast<Int128>(dc - 2 * level * da + um * level * level);
    run.d = static_cast<Int128>(dd - 2 * uq * db + uq * uq * da - level * SumOfT2(m));
    run.level = to.level - from.level;
    run.length = m;
    return run;
}

// The running sums at every sample of the series, its runs of kSampleSteps points summed on
// `threads` threads.
std::vector<RunningSums> SampleRunningSums(const DfaSeries& series, unsigned threads) {
    const std::int64_t runs = series.size() / kSampleSteps;
    std::vector<Moments<std::int64_t>> moments(static_cast<std::size_t>(runs));
    std::atomic<std::int64_t> next{0};
    constexpr std::int64_t kRunsAtOnce = 1024;
    const auto work = [&] {
        for (std::int64_t first; (first = next.fetch_add(kRunsAtOnce)) < runs;)
            for (std::int64_t run = first; run < std::min(runs, first + kRunsAtOnce); ++run)
                moments[static_cast<std::size_t>(run)] =
                    PieceMoments(series, run * kSampleSteps, kSampleSteps);
    };
    RunOnThreads(work, threads, static_cast<std::size_t>((runs + kRunsAtOnce - 1) / kRunsAtOnce));
    std::vector<RunningSums> samples(static_cast<std::size_t>(runs) + 1);
    for (std::int64_t run = 0; run < runs; ++run)
        samples[static_cast<std::size_t>(run) + 1] =
            Advance(samples[static_cast<std::size_t>(run)], run * kSampleSteps,
                    moments[static_cast<std::size_t>(run)]);
    return samples;
}

// The moments of the box of n points from `first`: the points up to the first sample in it
// and after the last one are read, those between taken from the samples.
Moments<Int128> BoxMoments(const DfaSeries& series, const std::vector<RunningSums>& samples,
                           std::int64_t first, std::int64_t n) {
    const std::int64_t first_sample = (first + kSampleSteps - 1) / kSampleSteps;
    const std::int64_t last_sample = (first + n) / kSampleSteps;
    Moments<Int128> moments;
    const auto read = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t done = from; done < to; done += kPiece)
            moments.Append(PieceMoments(series, done, std::min(kPiece, to - done)));
    };
    read(first, first_sample * kSampleSteps);
    moments.Append(BetweenSamples(samples, first_sample, last_sample));
    read(last_sample * kSampleSteps, first + n);
    return moments;
}

// Boxes at least this long take the points between their samples from them.
constexpr std::int64_t kSampledBox = 2 * kSampleSteps;

// The box's sum of squared residuals times n (n^2 - 1) (order 1) or n (n^2 - 1) (n^2 - 4)
// (order 2), exactly. With the Gram polynomials 1, t - (n-1)/2 and
// (t - (n-1)/2)^2 - (n^2-1)/12, whose squared norms are n, n (n^2-1) / 12 and
// n (n^2-1) (n^2-4) / 180, the residual is c - a^2/n - 3 z^2 / (n (n^2-1))
// - 5 q^2 / (n (n^2-1) (n^2-4)) with the integers below.
template <typename Wide, typename Int>
Wide ScaledResidual(const Moments<Int>& m, std::int64_t n_points, int order) {
    const Int n = n_points;
    const Int x = n * m.c - m.a * m.a;      // n sum (s - mean)^2
    const Int z = 2 * m.b - (n - 1) * m.a;  // 2 <s, t - (n-1)/2>
    const Wide n2m1 = Wide(n * n - 1), n2m4 = Wide(n * n - 4);
    if (order == 1) return Wide(x) * n2m1 - Wide(3) * Wide(z) * Wide(z);
    const Int q = 6 * m.d - 6 * (n - 1) * m.b + (n - 1) * (n - 2) * m.a;  // 6 <s, p2>
    return Wide(x) * n2m1 * n2m4 - Wide(3) * Wide(z) * Wide(z) * n2m4 - Wide(5) * Wide(q) * Wide(q);
}

// The exact sum of the scaled residuals of boxes [first_box, last_box) of size n.
Int256 ScaledResidualSum(const DfaSeries& series, const std::vector<RunningSums>& samples,
                         std::int64_t n, int order, std::int64_t first_box, std::int64_t last_box) {
    if (n < kSampledBox) {
        Int128 sum = 0;
        for (std::int64_t box = first_box; box < last_box; ++box)
            sum += ScaledResidual<Int128>(PieceMoments(series, box * n, n), n, order);
        return Int256(sum);
    }
    if (n <= kPiece) {
        Int128 sum = 0;
        for (std::int64_t box = first_box; box < last_box; ++box)
            sum += ScaledResidual<Int128>(BoxMoments(series, samples, box * n, n), n, order);
        return Int256(sum);
    }
    Int256 sum;
    for (std::int64_t box = first_box; box < last_box; ++box)
        sum += ScaledResidual<Int256>(BoxMoments(series, samples, box * n, n), n, order);
    return sum;
}

// A run of boxes of one size: the unit of work that one thread takes at a time.
struct Task {
    std::size_t size_index;
    std::int64_t first_box, last_box;
    Int256 sum;
};

constexpr std::int64_t kTaskPoints = std::int64_t{1} << 21;

}  // namespace

std::vector<DfaSize> DfaFluctuations(const DfaSeries& series,
                                     const std::vector<std::int64_t>& sizes, int order,
                                     unsigned threads) {
    const std::vector<RunningSums> samples = SampleRunningSums(series, threads);
    std::vector<Task> tasks;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::int64_t boxes = series.size() / sizes[k];
        const std::int64_t per_task = std::max<std::int64_t>(1, kTaskPoints / sizes[k]);
        for (std::int64_t first = 0; first < boxes; first += per_task)
            tasks.push_back({k, first, std::min(boxes, first + per_task), Int256()});
    }
    // Largest boxes first, so that no long task is left for the end.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < tasks.size();) {
            Task& task = tasks[tasks.size() - 1 - i];
            task.sum = ScaledResidualSum(series, samples, sizes[task.size_index], order,
                                         task.first_box, task.last_box);
        }
    };
    RunOnThreads(work, threads, tasks.size());

    // The sums are exact, so the order in which the tasks ran does not matter.
    std::vector<Int256> sums(sizes.size());
    for (const Task& task : tasks) sums[task.size_index] += task.sum;
    std::vector<DfaSize> result;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::int64_t n = sizes[k];
        const std::int64_t boxes = series.size() / n;
        const long double ln = static_cast<long double>(n);
        long double scale = ln * (ln * ln - 1);
        if (order == 2) scale *= ln * ln - 4;
        const long double residual = std::max(0.0L, sums[k].ToLongDouble()) / scale;
        const double F =
            static_cast<double>(std::sqrt(residual / (ln * static_cast<long double>(boxes))));
        result.push_back({n, boxes, F});
    }
    return result;
}

}  // namespace analysis
