#include "analysis/walk/ordered_pieces.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

using analysis::OrderedPieces;
using analysis::RecordPiece;

// The summaries come back in the order of the pieces, whatever thread made them.
TEST(OrderedPieces, CombinesInPieceOrderOnAnyThreads) {
    std::string record;
    for (int i = 0; i < 5000; ++i) record += static_cast<char>('a' + i % 26);
    for (const unsigned threads : {1u, 4u}) {
        std::vector<std::int64_t> firsts;
        std::string joined;
        {
            OrderedPieces<RecordPiece> pieces(
                threads, 7, [](const RecordPiece& piece) { return piece; },
                [&](RecordPiece&& piece) {
                    firsts.push_back(piece.first);
                    joined.append(piece.chars.begin(), piece.chars.end());
                });
            for (std::size_t at = 0; at < record.size(); at += 13)
                pieces.Add(record.data() + at, std::min<std::size_t>(13, record.size() - at));
            pieces.Finish();
        }
        EXPECT_EQ(joined, record) << threads;
        ASSERT_EQ(firsts.size(), (record.size() + 6) / 7);
        for (std::size_t i = 0; i < firsts.size(); ++i) EXPECT_EQ(firsts[i], 7 * i);
    }
}

// Running out of memory while a worker summarises a piece reaches the caller as bad_alloc,
// which the commands report as such, instead of ending the process on the worker.
TEST(OrderedPieces, AWorkersFailureThrowsOnTheCallingThread) {
    for (const unsigned threads : {1u, 4u}) {
        int combined = 0;
        const auto run = [&] {
            OrderedPieces<int> pieces(
                threads, 10,
                [](const RecordPiece& piece) -> int {
                    if (piece.first == 50) throw std::bad_alloc();
                    return static_cast<int>(piece.chars.size());
                },
                [&](int&&) { ++combined; });
            const std::string chars(200, 'a');
            pieces.Add(chars.data(), chars.size());
            pieces.Finish();
        };
        EXPECT_THROW(run(), std::bad_alloc) << threads;
        EXPECT_EQ(combined, 5) << threads;  // The pieces before the failing one.
    }
}

}  // namespace
