// Chunks of an input handed out to threads: each thread claims the next chunk number in turn
// and works on it with scratch space of its own, so no two threads share a chunk or a buffer
// and no lock is taken. No Qt.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace records {

// The threads to use when `threads` are asked for: 0 means one per core.
inline unsigned ThreadsFor(int threads) {
    return threads > 0 ? static_cast<unsigned>(threads)
                       : std::max(1u, std::thread::hardware_concurrency());
}

// Calls work(i, scratch) for the chunk numbers i below `chunks`, in claiming order, on the
// calling thread and on up to ThreadsFor(threads) - 1 more (never more threads than chunks).
// A thread stops claiming once `work` returns false. Returns when every thread has returned.
// A thread the system refuses to start only makes the run take longer.
template <class Scratch, class Work>
void ForEachChunkOnThreads(std::size_t chunks, int threads, Work work) {
    std::atomic<std::size_t> next{0};
    auto claim = [&] {
        Scratch scratch;
        for (std::size_t i; (i = next.fetch_add(1)) < chunks;)
            if (!work(i, scratch)) break;
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t i = 1; i < std::min<std::size_t>(ThreadsFor(threads), chunks); ++i)
            helpers.emplace_back(claim);
    } catch (const std::system_error&) {
    }
    claim();
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace records
