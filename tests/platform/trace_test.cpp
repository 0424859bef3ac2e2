/*
 * Checks that a trace call formats its arguments and reaches the installed sink, which is removed
 * before its string goes.
 */
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <string>

TEST(Trace, FormatsIntoInstalledSink) {
    std::string seen;
    SetTraceSink([&](std::string_view message) { seen += message; });
    EXPECT_TRUE(AfxTraceEnabled());
    AfxTrace("problem  in line %d!!!", -3);
    SetTraceSink({});
    EXPECT_EQ(seen, "problem  in line -3!!!");
}
