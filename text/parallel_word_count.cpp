#include "text/parallel_word_count.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "text/token.h"
#include "text/word_scan.h"

namespace parallel_word_count {
namespace {

using word_scan::kCtrlZ;

// A token longer than this is never a word, whatever follows: a chunk reads this far past its
// end for its last token, and a token carried into the next chunk is cut down to it, so that
// a token of any length costs nothing.
constexpr std::size_t kCarriedMost = word_scan::kMaxWordLength + 2;

// More groups than this only add appends of a handful of words each.
constexpr std::size_t kMostGroups = 64;

// Chunks are counted at most this far ahead of the slowest group, so that a thread that is
// held up (by the system, or by a chunk of rare words) seldom stops the others.
constexpr std::size_t kAheadBytes = std::size_t{64} << 20;
// The chunks being counted and those counted that wait for the groups hold about this much
// memory per thread at most, however many distinct words they have: beyond it, new chunks
// wait for the groups.
constexpr std::size_t kChunkMemoryPerThread = std::size_t{3} << 20;
constexpr std::size_t kFirstChunkMemoryPerByte = 4;

// One chunk's bytes: it counts the tokens that start in [begin, end). Its bytes go on past
// `end` as far as its last token needs, up to a Ctrl-Z, with a block of readable bytes after
// that.
struct Chunk {
    std::vector<char> bytes;
    const char* begin = nullptr;
    const char* end = nullptr;
    bool continues = false;   // `begin` is inside a token that an earlier chunk counts.
    bool ends_input = false;  // No chunk follows: the input ends in it or at its end.
};

// Room for `readable` bytes with the Ctrl-Z and the whole-word and whole-block loads past
// them.
char* MakeRoom(Chunk& chunk, std::size_t readable) {
    chunk.bytes.resize(readable + 1 + std::max(Token::kBytes, word_scan::kBlockBytes));
    return chunk.bytes.data();
}

// Puts the Ctrl-Z that stops every scan after the `size` bytes read, and zeros past it.
void Seal(Chunk& chunk, std::size_t size) {
    chunk.bytes[size] = kCtrlZ;
    std::memset(chunk.bytes.data() + size + 1, 0, Token::kBytes);
}

// Counts the tokens that start in the chunk, a block of bytes at a time: a token starts at a
// byte that is not a separator after one that is.
void CountTokens(const Chunk& chunk, WordCounter& counter) {
    constexpr std::size_t kBlock = word_scan::kBlockBytes;
    Token token;
    std::uint64_t in_token = chunk.continues ? 1 : 0;  // The byte before the block.
    for (const char* block = chunk.begin; block < chunk.end; block += kBlock) {
        const std::uint64_t separators = word_scan::SeparatorBits(block);
        const std::uint64_t token_bytes = ~separators;
        std::uint64_t starts = token_bytes & ~((token_bytes << 1) | in_token);
        in_token = token_bytes >> (kBlock - 1);
        const std::size_t left = static_cast<std::size_t>(chunk.end - block);
        if (left < kBlock) starts &= (std::uint64_t{1} << left) - 1;
        for (; starts != 0; starts &= starts - 1) {
            const int at = std::countr_zero(starts);
            const char* const start = block + at;
            const std::uint64_t after = separators >> at;
            // A token that runs past the block ends at the latest at the Ctrl-Z after the bytes.
            const char* const stop = after != 0 ? start + std::countr_zero(after)
                                                : word_scan::EndOfToken(block + kBlock);
            token.assign_padded(start, static_cast<std::size_t>(stop - start));
            if (word_scan::CleanWord(token)) counter.Count(token.words(), token.size());
        }
    }
}

// Reads chunk `index` of a seekable source: the bytes from index * chunk_bytes on, the byte
// before them (to tell whether they start inside a token) and kCarriedMost bytes after them.
// False on a read error, unless the bytes read before it hold the Ctrl-Z that ends the input,
// as a read in order would have stopped there.
bool ReadChunkAt(input::Source& source, std::size_t index, std::size_t chunk_bytes, Chunk& chunk) {
    const std::size_t before = index > 0 ? 1 : 0;
    const std::size_t wanted = before + chunk_bytes + kCarriedMost;
    char* const data = MakeRoom(chunk, wanted);
    const std::int64_t from = static_cast<std::int64_t>(index * chunk_bytes - before);
    std::size_t got = 0;
    while (got < wanted) {
        const std::ptrdiff_t read =
            source.ReadAt(data + got, wanted - got, from + static_cast<std::int64_t>(got));
        if (read < 0 && std::memchr(data, kCtrlZ, got) == nullptr) return false;
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    Seal(chunk, got);
    const std::size_t after_before = got - std::min(got, before);  // From the chunk's start.
    const std::size_t own = std::min(chunk_bytes, after_before);
    chunk.begin = data + (got - after_before);
    chunk.end = chunk.begin + own;
    chunk.continues =
        own > 0 && before == 1 && word_scan::ClassOf(data[0]) == word_scan::kTokenByte;
    // The bytes past its own are the next chunk's: with none, no chunk follows.
    chunk.ends_input = after_before <= chunk_bytes;
    // A Ctrl-Z ends the input: the chunk ends there, and the token before it is whole.
    if (const void* stop = std::memchr(chunk.begin, kCtrlZ, own)) {
        chunk.end = static_cast<const char*>(stop);
        chunk.ends_input = true;
    }
    return true;
}

// Reads a source that only reads in order and cuts it into chunks of whole tokens; one thread
// at a time.
class Cutter {
  public:
    Cutter(input::Source& source, std::size_t chunk_bytes)
        : source_(source), chunk_bytes_(chunk_bytes) {}

    // The next chunk into `chunk`; false on a read error, unless the bytes read before it
    // hold the Ctrl-Z that ends the input.
    bool Next(Chunk& chunk) {
        char* const data = MakeRoom(chunk, kCarriedMost + chunk_bytes_);
        std::memcpy(data, carried_, carried_size_);
        std::size_t size = carried_size_;
        const std::size_t carried = carried_size_;
        const std::size_t wanted = carried + chunk_bytes_;
        bool at_end = false;
        while (size < wanted) {
            const std::ptrdiff_t got = source_.Read(data + size, wanted - size);
            if (got < 0 && std::memchr(data + carried, kCtrlZ, size - carried) == nullptr)
                return false;
            if (got <= 0) {
                at_end = true;
                break;
            }
            size += static_cast<std::size_t>(got);
        }
        chunk.begin = data;
        chunk.continues = false;
        chunk.ends_input = true;
        // A Ctrl-Z ends the input: the chunk ends there, and the token before it is whole.
        if (const void* stop = std::memchr(data + carried, kCtrlZ, size - carried)) {
            chunk.end = static_cast<const char*>(stop);
        } else if (at_end) {
            chunk.end = data + size;
        } else {
            // Cut after the last white space; the token begun after it goes on next time.
            std::size_t cut = size;
            while (cut > 0 && word_scan::ClassOf(data[cut - 1]) != word_scan::kWhiteSpace) --cut;
            chunk.end = data + cut;
            chunk.ends_input = false;
            carried_size_ = std::min(size - cut, kCarriedMost);
            std::memcpy(carried_, data + cut, carried_size_);
        }
        Seal(chunk, static_cast<std::size_t>(chunk.end - data));
        return true;
    }

  private:
    input::Source& source_;
    const std::size_t chunk_bytes_;
    char carried_[kCarriedMost];  // The start of a token that the last chunk cut off.
    std::size_t carried_size_ = 0;
};

// Gives up a held lock for the life of the object, and takes it again at its end, on an
// exception too.
class Unlocked {
  public:
    explicit Unlocked(std::unique_lock<std::mutex>& lock) : lock_(lock) { lock_.unlock(); }
    ~Unlocked() { lock_.lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

  private:
    std::unique_lock<std::mutex>& lock_;
};

// The threads' shared state: the chunks claimed and counted, and the result in groups by
// bucket modulo the number of groups. Ranking breaks a tie of counts by the bucket and then by
// the first occurrence, so only words of one bucket, thus of one group, are ever ordered by
// their first occurrence: each group takes in the chunks in file order, and the groups take
// them in parallel. Every thread runs the same loop: it appends a counted chunk to a group
// that is ready for it, or else counts the next chunk, or else waits. A group that has taken
// in every chunk ranks its words. One lock guards the state; reading, counting, appending and
// ranking run outside it.
class Run {
  public:
    Run(input::Source& source, int threads, std::size_t chunk_bytes,
        const WordCounter::NewWord& bucket_of, std::size_t limit)
        : source_(source),
          seekable_(source.Seekable()),
          cutter_(source, chunk_bytes),
          chunk_bytes_(chunk_bytes),
          threads_(threads),
          window_(std::max(2 * static_cast<std::size_t>(threads) + 2, kAheadBytes / chunk_bytes)),
          budget_(kChunkMemoryPerThread * static_cast<std::size_t>(threads)),
          // Until a chunk is counted, it is taken to need what a chunk of short rare words
          // does, so that the first chunks do not all need that much at once.
          chunk_memory_(kFirstChunkMemoryPerByte * chunk_bytes),
          bucket_of_(bucket_of),
          limit_(limit) {
        const std::size_t groups = std::min(static_cast<std::size_t>(threads), kMostGroups);
        groups_.reserve(groups);
        for (std::size_t g = 0; g < groups; ++g) groups_.emplace_back(bucket_of);
        merged_.assign(groups, 0);
        busy_.assign(groups, false);
        best_.resize(groups);
    }

    bool Go(std::vector<WordCounter::Entry>& ranked) {
        // The calling thread is one of the workers; the others start once the input proves
        // longer than a chunk.
        Work();
        for (std::thread& worker : workers_) worker.join();
        if (error_) std::rethrow_exception(error_);
        if (failed_at_ < input_end_) return false;
        Rank(ranked);
        return true;
    }

  private:
    // A counted chunk waiting for the groups that have not taken it in yet.
    struct Counted {
        WordCounter counter;
        std::vector<std::vector<std::uint32_t>> groups;
        std::size_t pending;  // Groups still to take it in.
        std::size_t bytes;    // Memory it holds.
    };
    // A group's next step: the append of chunk `chunk`, or its ranking once `chunk` is the
    // number of chunks.
    struct Job {
        std::size_t chunk;
        std::size_t group;
    };

    void Work() {
        std::unique_lock lock(mutex_);
        try {
            while (!stopped_ && ranked_groups_ < groups_.size()) {
                if (!jobs_.empty()) {
                    const Job job = jobs_.front();
                    jobs_.pop_front();
                    RunJob(lock, job);
                } else if (MayClaim()) {
                    CountNext(lock);
                } else {
                    changed_.wait(lock);
                }
            }
        } catch (...) {
            // The lock is held again here: Unlocked takes it back as the exception leaves.
            if (!error_) error_ = std::current_exception();
            stopped_ = true;
        }
        changed_.notify_all();
    }

    // Claims the next chunk, reads and counts it, and hands it to the groups. Under the lock.
    void CountNext(std::unique_lock<std::mutex>& lock) {
        const std::size_t index = next_++;
        ++counting_;
        // Only a chunk being counted holds a read buffer: threads that wait hold none.
        Chunk chunk;
        if (!spare_buffers_.empty()) {
            chunk.bytes = std::move(spare_buffers_.back());
            spare_buffers_.pop_back();
        }
        // A source read in order is cut here, so that the next chunk knows where it starts
        // and whether there is one.
        bool read = true;
        if (!seekable_) {
            read = cutter_.Next(chunk);
            NoteEnd(index, read, chunk);
        }
        WordCounter counter = TakeSpareCounter();
        std::vector<std::vector<std::uint32_t>> groups;
        {
            Unlocked unlocked(lock);
            if (seekable_) read = ReadChunkAt(source_, index, chunk_bytes_, chunk);
            if (read) {
                if (index == 0 && !chunk.ends_input) StartHelpers();
                counter.Forget();
                CountTokens(chunk, counter);
                groups = counter.GroupsByBucket(groups_.size());
            }
        }
        if (seekable_) NoteEnd(index, read, chunk);
        --counting_;
        spare_buffers_.push_back(std::move(chunk.bytes));
        if (index < End()) {
            Counted counted{std::move(counter), std::move(groups), groups_.size(), 0};
            counted.bytes = counted.counter.MemoryBytes();
            for (const std::vector<std::uint32_t>& group : counted.groups)
                counted.bytes += group.capacity() * sizeof(std::uint32_t);
            waiting_bytes_ += counted.bytes;
            chunk_memory_ = counted.bytes;
            counted_.emplace(index, std::move(counted));
        } else {
            KeepSpare(std::move(counter));
        }
        // Chunks past the end that were counted before it was known are not needed.
        while (!counted_.empty() && counted_.rbegin()->first >= End())
            Release(std::prev(counted_.end()));
        for (std::size_t g = 0; g < groups_.size(); ++g) Schedule(g);
        changed_.notify_all();
    }

    // Whether another chunk may be claimed now. Under the lock.
    bool MayClaim() const {
        if (next_ >= End() || next_ >= Merged() + window_) return false;
        // A chunk is taken to need as much memory as the one counted last.
        return (counted_.empty() && counting_ == 0) ||
               waiting_bytes_ + (counting_ + 1) * chunk_memory_ <= budget_;
    }

    // Takes in what chunk `index` tells of the end: a read error, or the end of the input.
    // Under the lock.
    void NoteEnd(std::size_t index, bool read, const Chunk& chunk) {
        if (!read) {
            failed_at_ = std::min(failed_at_, index);
        } else if (chunk.ends_input) {
            input_end_ = std::min(input_end_, index + 1);
        }
    }

    // Runs one group's step. Under the lock.
    void RunJob(std::unique_lock<std::mutex>& lock, const Job& job) {
        const std::size_t g = job.group;
        if (job.chunk == End()) {
            if (failed_at_ >= input_end_) {
                Unlocked unlocked(lock);
                best_[g] = groups_[g].Ranked(limit_);
                groups_[g].Clear();
            }
            ++ranked_groups_;  // The group stays busy: it has no further step.
            changed_.notify_all();
            return;
        }
        Counted& counted = counted_.at(job.chunk);
        {
            Unlocked unlocked(lock);
            groups_[g].AppendGroup(counted.counter, counted.groups[g]);
        }
        ++merged_[g];
        if (--counted.pending == 0) Release(counted_.find(job.chunk));
        busy_[g] = false;
        Schedule(g);
        changed_.notify_all();
    }

    // Lets go of a counted chunk; its counter's memory counts a later chunk. Under the lock.
    void Release(std::map<std::size_t, Counted>::iterator counted) {
        waiting_bytes_ -= counted->second.bytes;
        KeepSpare(std::move(counted->second.counter));
        counted_.erase(counted);
    }

    // Keeps `counter` for a later chunk while the memory of the chunks allows it. Under the
    // lock.
    void KeepSpare(WordCounter&& counter) {
        const std::size_t bytes = counter.MemoryBytes();
        if (spare_bytes_ + bytes + waiting_bytes_ + counting_ * chunk_memory_ > budget_) return;
        spare_bytes_ += bytes;
        spare_.push_back(std::move(counter));
    }

    // Queues group `g`'s next step if it can run now. Under the lock.
    void Schedule(std::size_t g) {
        if (busy_[g]) return;
        const std::size_t chunk = merged_[g];
        if (chunk < End() && counted_.count(chunk) == 0) return;
        busy_[g] = true;
        jobs_.push_back({chunk, g});
    }

    // Starts the other workers. Fewer threads than asked for, when the system refuses more,
    // only take longer. On the calling thread, the only one that touches workers_.
    void StartHelpers() {
        try {
            workers_.reserve(static_cast<std::size_t>(threads_ - 1));
            for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }

    // A counter to count a chunk with: one whose chunk every group has taken in, or a new
    // one. Under the lock.
    WordCounter TakeSpareCounter() {
        if (spare_.empty()) return WordCounter(bucket_of_);
        WordCounter counter = std::move(spare_.back());
        spare_.pop_back();
        spare_bytes_ -= counter.MemoryBytes();
        return counter;
    }

    // The number of chunks as far as it is known: up to the one the input ends in, or to the
    // first that could not be read. Under the lock.
    std::size_t End() const { return std::min(input_end_, failed_at_); }
    // Chunks that every group has taken in. Under the lock.
    std::size_t Merged() const { return *std::min_element(merged_.begin(), merged_.end()); }

    // The groups' best rows, ranked together.
    void Rank(std::vector<WordCounter::Entry>& ranked) const {
        const auto before = [](const WordCounter::Entry& x, const WordCounter::Entry& y) {
            if (x.app != y.app) return x.app > y.app;
            if (x.bucket != y.bucket) return x.bucket < y.bucket;
            return x.order < y.order;  // One bucket: one group, one order.
        };
        ranked.clear();
        for (const std::vector<WordCounter::Entry>& best : best_)
            ranked.insert(ranked.end(), best.begin(), best.end());
        const std::size_t kept = std::min(limit_, ranked.size());
        std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end(), before);
        ranked.resize(kept);
    }

    input::Source& source_;
    const bool seekable_;
    Cutter cutter_;  // Reads a source that is not seekable, under the lock.
    const std::size_t chunk_bytes_;
    const int threads_;
    const std::size_t window_;  // Chunks claimed but not yet in every group, at most.
    const std::size_t budget_;  // Memory the chunks' counters may take, in use or spare.
    std::size_t chunk_memory_;  // Memory of the chunk counted last (under the lock).
    const WordCounter::NewWord& bucket_of_;
    const std::size_t limit_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<WordCounter> groups_;  // The result, by bucket modulo their number.
    std::vector<std::vector<WordCounter::Entry>> best_;  // Each group's best rows.
    std::vector<std::size_t> merged_;                    // Chunks each group has taken in.
    std::vector<bool> busy_;                        // The group's next step is queued or running.
    std::deque<Job> jobs_;                          // Steps of groups that may run now.
    std::map<std::size_t, Counted> counted_;        // Counted chunks by index, not yet taken in.
    std::vector<std::vector<char>> spare_buffers_;  // Read buffers of no chunk being counted.
    std::vector<WordCounter> spare_;                // Counters of chunks every group has taken in.
    std::size_t spare_bytes_ = 0;                   // Their memory.
    std::size_t waiting_bytes_ = 0;                 // Memory of the counted chunks.
    std::size_t counting_ = 0;                      // Chunks claimed and not yet counted.
    std::size_t next_ = 0;                          // Index of the next chunk to claim.
    std::size_t input_end_ = SIZE_MAX;              // One past the chunk the input ends in.
    std::size_t failed_at_ = SIZE_MAX;              // The first chunk that could not be read.
    std::size_t ranked_groups_ = 0;
    bool stopped_ = false;  // An exception stops everyone.
    std::exception_ptr error_;
    std::vector<std::thread> workers_;  // The workers besides the calling thread.
};

}  // namespace

bool CountAndRank(input::Source& source, int threads, std::size_t chunk_bytes,
                  const WordCounter::NewWord& bucket_of, std::size_t limit,
                  std::vector<WordCounter::Entry>& ranked) {
    Run run(source, std::max(threads, 1), std::max<std::size_t>(chunk_bytes, 1), bucket_of, limit);
    return run.Go(ranked);
}

}  // namespace parallel_word_count
