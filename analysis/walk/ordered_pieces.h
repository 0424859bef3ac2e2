// Cuts a record's characters into pieces, summarises each piece on worker threads and hands
// the summaries back in the order of the pieces, on the calling thread: for sums that are
// associative over pieces (base counts, walk levels and their extremes, packed steps), so that
// a long record is summed on every core while what is built from the sums stays in file
// order. With one thread each piece is summarised on the calling thread as soon as it is full.
// A piece knows how many characters of the record came before it. A summary that throws on
// a worker (out of memory) throws again on the calling thread, where its piece is combined.
// No Qt.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace analysis {

// Characters of one record handed to a summary.
struct RecordPiece {
    std::vector<char> chars;
    std::int64_t first = 0;  // Characters of the record before the piece.
};

template <class Summary>
class OrderedPieces {
  public:
    using Summarise = std::function<Summary(const RecordPiece&)>;
    using Combine = std::function<void(Summary&&)>;

    // Pieces of `piece_chars` characters (at least 1), summarised on `threads` threads.
    OrderedPieces(unsigned threads, std::size_t piece_chars, Summarise summarise, Combine combine)
        : threads_(std::max(threads, 1u)),
          piece_chars_(std::max<std::size_t>(piece_chars, 1)),
          summarise_(std::move(summarise)),
          combine_(std::move(combine)) {}

    ~OrderedPieces() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        work_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    OrderedPieces(const OrderedPieces&) = delete;
    OrderedPieces& operator=(const OrderedPieces&) = delete;

    // The next `n` characters of the record.
    void Add(const char* p, std::size_t n) {
        while (n > 0) {
            if (filling_.chars.capacity() < piece_chars_) filling_.chars.reserve(piece_chars_);
            const std::size_t take = std::min(n, piece_chars_ - filling_.chars.size());
            filling_.chars.insert(filling_.chars.end(), p, p + take);
            p += take;
            n -= take;
            if (filling_.chars.size() == piece_chars_) Give();
        }
    }

    // The record has ended: every summary is combined before this returns, and the next
    // character added is the first of a new record.
    void Finish() {
        if (!filling_.chars.empty()) Give();
        while (!slots_.empty()) CombineFront();
        filling_.first = 0;
    }

  private:
    struct Slot {
        RecordPiece piece;
        std::optional<Summary> summary;
        std::exception_ptr failure;  // What summarising the piece threw, if it did.
    };

    // Hands the piece being filled on, and starts the next one after it.
    void Give() {
        const std::int64_t next_first =
            filling_.first + static_cast<std::int64_t>(filling_.chars.size());
        if (threads_ > 1 && !started_) StartWorkers();
        if (workers_.empty()) {
            combine_(summarise_(filling_));
            filling_.chars.clear();
        } else {
            // No more pieces wait than keep every thread busy.
            if (slots_.size() >= 2 * static_cast<std::size_t>(threads_)) CombineFront();
            {
                std::lock_guard lock(mutex_);
                slots_.push_back(Slot{std::move(filling_), std::nullopt, nullptr});
            }
            work_.notify_one();
            filling_ = RecordPiece{};
            if (!spare_.empty()) {
                filling_.chars = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        filling_.first = next_first;
    }

    // Waits for the oldest piece's summary and combines it.
    void CombineFront() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return slots_.front().summary || slots_.front().failure; });
        Slot slot = std::move(slots_.front());
        slots_.pop_front();
        ++first_id_;
        lock.unlock();
        if (slot.failure) std::rethrow_exception(slot.failure);
        combine_(std::move(*slot.summary));
        slot.piece.chars.clear();
        spare_.push_back(std::move(slot.piece.chars));
    }

    void StartWorkers() {
        started_ = true;
        try {
            for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for only take longer; with none, the calling thread
            // summarises every piece itself.
        }
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return closing_ || next_id_ < first_id_ + slots_.size(); });
            if (closing_) return;
            Slot& slot = slots_[next_id_++ - first_id_];
            lock.unlock();
            std::optional<Summary> summary;
            std::exception_ptr failure;
            try {
                summary.emplace(summarise_(slot.piece));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            slot.summary = std::move(summary);
            slot.failure = failure;
            done_.notify_all();
        }
    }

    const unsigned threads_;
    const std::size_t piece_chars_;
    const Summarise summarise_;
    const Combine combine_;
    RecordPiece filling_;
    std::vector<std::vector<char>> spare_;  // Buffers of combined pieces, for reuse.
    bool started_ = false;                  // The workers were asked for.

    std::mutex mutex_;  // Guards the members below.
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<Slot> slots_;    // Pieces handed on and not yet combined, oldest first.
    std::size_t first_id_ = 0;  // Number of the oldest of them.
    std::size_t next_id_ = 0;   // Number of the next piece to summarise.
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace analysis
