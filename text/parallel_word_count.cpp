#include "text/parallel_word_count.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "text/token.h"
#include "text/word_scan.h"

namespace parallel_word_count {
namespace {

using word_scan::kCtrlZ;

// A token longer than this is never a word, whatever follows; a token carried into the next
// chunk is cut down to it, so that a token of any length costs nothing.
constexpr std::size_t kCarriedMost = word_scan::kMaxWordLength + 2;

// Counts the tokens of [p, end): the bytes end with white space, *end is a Ctrl-Z and 8 bytes
// past it are readable.
void CountTokens(const char* p, const char* end, WordCounter& counter) {
    Token token;
    for (;;) {
        while (word_scan::ClassOf(*p) == word_scan::kWhiteSpace) ++p;
        if (p >= end) return;
        const char* const start = p;
        p = word_scan::EndOfToken(p);
        token.assign_padded(start, static_cast<std::size_t>(p - start));
        if (word_scan::CleanWord(token)) counter.Count(token.words(), token.size());
    }
}

// One chunk's bytes with room for the sentinel and whole-word loads past them.
struct Chunk {
    std::vector<char> bytes;
    std::size_t size = 0;
};

// Reads the source in order and cuts it into chunks; one thread at a time, under the lock.
class Cutter {
  public:
    Cutter(input::Source& source, std::size_t chunk_bytes)
        : source_(source), chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)) {}

    // The next chunk into `chunk`; false once the input has ended (or failed).
    bool Next(Chunk& chunk) {
        if (ended_) return false;
        chunk.bytes.resize(kCarriedMost + chunk_bytes_ + 1 + Token::kBytes);
        std::memcpy(chunk.bytes.data(), carried_, carried_size_);
        std::size_t size = carried_size_;
        const std::size_t carried = carried_size_;
        const std::size_t wanted = carried + chunk_bytes_;
        bool at_end = false;
        while (size < wanted) {
            const std::ptrdiff_t got = source_.Read(chunk.bytes.data() + size, wanted - size);
            if (got < 0) {
                failed_ = true;
                ended_ = true;
                return false;
            }
            if (got == 0) {
                at_end = true;
                break;
            }
            size += static_cast<std::size_t>(got);
        }
        char* const data = chunk.bytes.data();
        // A Ctrl-Z ends the input: the chunk ends there, and the token before it is whole.
        if (const void* stop = std::memchr(data + carried, kCtrlZ, size - carried)) {
            chunk.size = static_cast<std::size_t>(static_cast<const char*>(stop) - data);
            ended_ = true;
        } else if (at_end) {
            chunk.size = size;
            ended_ = true;
        } else {
            // Cut after the last white space; the token begun after it goes on next time.
            std::size_t cut = size;
            while (cut > 0 && word_scan::ClassOf(data[cut - 1]) != word_scan::kWhiteSpace) --cut;
            chunk.size = cut;
            carried_size_ = std::min(size - cut, kCarriedMost);
            std::memcpy(carried_, data + cut, carried_size_);
        }
        if (ended_) carried_size_ = 0;
        data[chunk.size] = kCtrlZ;
        std::memset(data + chunk.size + 1, 0, Token::kBytes);
        return true;
    }

    bool failed() const { return failed_; }
    bool ended() const { return ended_; }

  private:
    input::Source& source_;
    const std::size_t chunk_bytes_;
    char carried_[kCarriedMost];  // The start of a token that the last chunk cut off.
    std::size_t carried_size_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// The threads' shared state: the cutter, the counted chunks, and the result in groups by
// bucket modulo the number of groups. Ranking breaks a tie of counts by the bucket and then
// by the first occurrence, so only words of one bucket, thus of one group, are ever ordered
// by their first occurrence: each group takes in the chunks in file order, and the groups
// take them in parallel. A group's append of a chunk is run by the thread that makes it
// possible, the one that counted the chunk or the one that appended the chunk before. One
// lock guards the state; the counting and appending run outside it.
class Run {
  public:
    Run(input::Source& source, int threads, std::size_t chunk_bytes,
        const WordCounter::NewWord& bucket_of)
        : cutter_(source, chunk_bytes),
          window_(static_cast<std::size_t>(threads) + 1),
          threads_(threads),
          bucket_of_(bucket_of),
          merged_(static_cast<std::size_t>(threads), 0),
          busy_(static_cast<std::size_t>(threads), false) {
        groups_.reserve(merged_.size());
        for (std::size_t g = 0; g < merged_.size(); ++g) groups_.emplace_back(bucket_of);
    }

    bool Go(std::size_t limit, std::vector<WordCounter::Entry>& ranked) {
        // The calling thread is one of the workers; the others start once the input proves
        // longer than a chunk.
        Work();
        for (std::thread& worker : workers_) worker.join();
        if (error_) std::rethrow_exception(error_);
        if (cutter_.failed()) return false;
        Rank(limit, ranked);
        return true;
    }

  private:
    // A counted chunk waiting for the groups that have not taken it in yet.
    struct Counted {
        WordCounter counter;
        std::vector<std::vector<std::uint32_t>> groups;
        std::size_t pending;  // Groups still to take it in.
    };
    // One group's append of one chunk.
    struct Job {
        std::size_t chunk;
        std::size_t group;
    };

    void Work() {
        try {
            Chunk chunk;
            std::vector<Job> jobs;
            for (;;) {
                std::size_t index;
                {
                    std::unique_lock lock(mutex_);
                    // Keep memory flat: no chunk is read far ahead of the slowest group.
                    changed_.wait(lock, [&] { return stopped_ || next_ < Merged() + window_; });
                    if (stopped_ || !cutter_.Next(chunk)) break;
                    index = next_++;
                    if (workers_.empty() && !cutter_.ended()) StartHelpers();
                }
                Counted counted{TakeSpareCounter(), {}, merged_.size()};
                CountTokens(chunk.bytes.data(), chunk.bytes.data() + chunk.size, counted.counter);
                counted.groups = counted.counter.GroupsByBucket(merged_.size());
                {
                    std::lock_guard lock(mutex_);
                    counted_.emplace(index, std::move(counted));
                    ClaimJobs(index, jobs);
                }
                RunJobs(jobs);
            }
        } catch (...) {
            Stop(std::current_exception());
        }
    }

    // Starts the other workers. Fewer threads than asked for, when the system refuses more,
    // only take longer. Under the lock, on the calling thread.
    void StartHelpers() {
        try {
            workers_.reserve(static_cast<std::size_t>(threads_ - 1));
            for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }

    // Claims every group's append of chunk `index` that may run now. Under the lock.
    void ClaimJobs(std::size_t index, std::vector<Job>& jobs) {
        if (counted_.count(index) == 0) return;
        for (std::size_t g = 0; g < merged_.size(); ++g) {
            if (merged_[g] == index && !busy_[g]) {
                busy_[g] = true;
                jobs.push_back({index, g});
            }
        }
    }

    // Runs the claimed appends, and those that each one makes possible.
    void RunJobs(std::vector<Job>& jobs) {
        while (!jobs.empty()) {
            const Job job = jobs.back();
            jobs.pop_back();
            Counted* counted;
            {
                std::lock_guard lock(mutex_);
                if (stopped_) return;
                counted = &counted_.at(job.chunk);
            }
            groups_[job.group].AppendGroup(counted->counter, counted->groups[job.group]);
            std::lock_guard lock(mutex_);
            busy_[job.group] = false;
            ++merged_[job.group];
            if (--counted->pending == 0) {
                // Its memory counts the next chunk.
                counted->counter.Forget();
                spare_.push_back(std::move(counted->counter));
                counted_.erase(job.chunk);
            }
            if (counted_.count(job.chunk + 1) != 0 && !busy_[job.group]) {
                busy_[job.group] = true;
                jobs.push_back({job.chunk + 1, job.group});
            }
            changed_.notify_all();
        }
    }

    // A counter with no words: one that counted a chunk every group has taken in, or a new
    // one.
    WordCounter TakeSpareCounter() {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return WordCounter(bucket_of_);
        WordCounter counter = std::move(spare_.back());
        spare_.pop_back();
        return counter;
    }

    // Chunks that every group has taken in. Under the lock.
    std::size_t Merged() const { return *std::min_element(merged_.begin(), merged_.end()); }

    // The groups' best rows, ranked together.
    void Rank(std::size_t limit, std::vector<WordCounter::Entry>& ranked) {
        const auto before = [](const WordCounter::Entry& x, const WordCounter::Entry& y) {
            if (x.app != y.app) return x.app > y.app;
            if (x.bucket != y.bucket) return x.bucket < y.bucket;
            return x.order < y.order;  // One bucket: one group, one order.
        };
        ranked.clear();
        for (WordCounter& group : groups_) {
            const std::vector<WordCounter::Entry> best = group.Ranked(limit);
            ranked.insert(ranked.end(), best.begin(), best.end());
        }
        const std::size_t kept = std::min(limit, ranked.size());
        std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end(), before);
        ranked.resize(kept);
    }

    void Stop(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = error;
        stopped_ = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    Cutter cutter_;
    const std::size_t window_;  // Chunks read but not yet in every group, at most.
    const int threads_;
    const WordCounter::NewWord& bucket_of_;
    std::vector<WordCounter> groups_;         // The result, by bucket modulo their number.
    std::vector<std::size_t> merged_;         // Chunks each group has taken in.
    std::vector<bool> busy_;                  // A thread is appending to the group.
    std::map<std::size_t, Counted> counted_;  // Counted chunks by index, not yet taken in.
    std::vector<WordCounter> spare_;          // Emptied counters of chunks taken in.
    std::size_t next_ = 0;                    // Index of the next chunk to cut.
    bool stopped_ = false;                    // A failure stops everyone.
    std::exception_ptr error_;
    std::vector<std::thread> workers_;  // The workers besides the calling thread.
};

}  // namespace

bool CountAndRank(input::Source& source, int threads, std::size_t chunk_bytes,
                  const WordCounter::NewWord& bucket_of, std::size_t limit,
                  std::vector<WordCounter::Entry>& ranked) {
    Run run(source, threads, chunk_bytes, bucket_of);
    return run.Go(limit, ranked);
}

}  // namespace parallel_word_count
