// The trace: channels, JSON fields, doubles that read back.
#include "platform/trace/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(Trace, ChannelsFromAList)
{
    // Blanks after a comma are skipped. Unknown and empty names add no bits, so the last list
    // gives 0 and is not an error.
    EXPECT_EQ(trace::ParseChannels("profile, mem"), trace::Profile | trace::Mem);
    EXPECT_EQ(trace::ParseChannels("all"), trace::All);
    EXPECT_EQ(trace::ParseChannels("nonsense,,"), 0u);
}

TEST(Trace, EventIsOneJsonLineWithItsFieldsInOrder)
{
    std::vector<std::string> lines;
    trace::SetSink([&](const std::string& l) { lines.push_back(l); });
    trace::SetClock([]() -> uint32_t { return 1234; });
    trace::SetChannels(trace::Motion);
    VTRACE(trace::Motion, "Step").Int("frame", -1).Dbl("x", 0.1).Str("s", "a\"b\n").Ints("pos", {3, -4}).Bool("m", true);
    // This channel is off, so the event must leave no line; the count of 1 below checks it.
    VTRACE(trace::Profile, "Off").Int("x", 1);
    trace::SetChannels(0);
    trace::SetClock(nullptr);
    // The sink refers to the local lines, so it must be removed before the test returns.
    trace::SetSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "{\"ch\":\"motion\",\"fn\":\"Step\",\"t\":1234,\"frame\":-1,\"x\":0.10000000000000001,"
                        "\"s\":\"a\\\"b\\n\",\"pos\":[3,-4],\"m\":true}");
}

TEST(Trace, DoublesReadBackExactly)
{
    // The value just above -8 would print as -8 with 15 significant digits; 17 are enough for any
    // double.
    for (double v : {0.1, 1.0 / 3.0, 123456.789, -7.9999999999999991, 1e-300}) {
        std::string s;
        trace::AppendJsonDouble(s, v);
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    }
}

}  // namespace
