#include "analysis_view/walk_axis.h"

#include <gtest/gtest.h>

namespace {

TEST(WalkAxis, BasesLabels) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},        {999, "999"},      {1000, "1k"},       {1500, "1.5k"},   {250000, "250k"},
        {2000000, "2M"}, {4600000, "4.6M"}, {3000000000, "3G"}, {-50000, "-50k"},
        // Rounding that reaches the next unit takes it.
        {999949, "999.9k"}, {999950, "1M"}, {999997, "1M"}, {-999997, "-1M"},
        {999999999, "1G"}, {5000000000000, "5000G"},
    };
    for (const auto& [bases, label] : cases) EXPECT_EQ(BasesLabel(bases), label) << bases;
}

TEST(WalkAxis, TickStepsOfOneTwoOrFive) {
    EXPECT_EQ(NiceTickStep(20, 8), 5);
    EXPECT_EQ(NiceTickStep(200000, 8), 50000);
    EXPECT_EQ(NiceTickStep(7, 8), 1);
    EXPECT_EQ(NiceTickStep(0.3, 2), 0.2);
    EXPECT_EQ(NiceTickStep(1e6, 10), 1e5);  // Exactly ten pieces is within the limit.
}

}  // namespace
