// The contact sheet's grid: the scale that keeps it within its size limit,
// and the scales people can ask for.
#include "tools/kfm/sheet_layout.h"

#include <gtest/gtest.h>

namespace {

using kfm::SheetScale;

TEST(KfmSheetLayout, TheLargestWholeFractionThatFitsIsChosen)
{
    struct Row {
        int frames, cx, cy, columns;
        SheetScale want;
    } rows[] = {
        {3, 5, 3, 0, {1, 1}},
        {783, 640, 421, 0, {1, 2}},    // a long screen recording: 28 x 28 frames
        {783, 640, 421, 10, {1, 2}},   // 10 wide and 79 down
        {783, 640, 421, 783, {1, 2}},  // all in one row
        {1, 32767, 32767, 0, {1, 5}},  // at 1/4, 8199 x 8199 with the margins and the label
        {32767, 1, 1, 0, {1, 1}},      // tiny frames: the labels alone
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.frames) + " frames of " + std::to_string(r.cx) + " x " + std::to_string(r.cy));
        auto chosen = kfm::SheetScaleThatFits(r.frames, r.cx, r.cy, r.columns);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Text(), r.want.Text());
        EXPECT_TRUE(kfm::LayOutSheet(r.frames, r.cx, r.cy, r.columns, *chosen).Fits());
        if (chosen->den > 1) {
            EXPECT_FALSE(kfm::LayOutSheet(r.frames, r.cx, r.cy, r.columns, {1, chosen->den - 1}).Fits());
        }
    }
    // 783 frames at a half: 320 x 210 each, 28 to a row, each cell with a
    // 4-pixel gap, and below each frame its number, 14 pixels high.
    kfm::SheetLayout l = kfm::LayOutSheet(783, 640, 421, 0, {1, 2});
    EXPECT_EQ(l.thumbWidth, 320);
    EXPECT_EQ(l.thumbHeight, 210);
    EXPECT_EQ(l.columns, 28);
    EXPECT_EQ(l.rows, 28);
    EXPECT_EQ(l.width, 28u * 324 + 4);
    EXPECT_EQ(l.height, 28u * 228 + 4);
    // Numbers wider than the frames widen the cells: 5 digits of 8 pixels.
    EXPECT_EQ(kfm::LayOutSheet(32767, 1, 1, 0, {1, 1}).cellWidth, 40);
    // When even frames of one pixel leave the labels too large, nothing fits.
    EXPECT_FALSE(kfm::SheetScaleThatFits(100000, 10, 10, 1));
}

TEST(KfmSheetLayout, ScalesAreNumbersOrFractionsFromAboveZeroToEight)
{
    struct Row {
        const char* text;
        bool ok;
        SheetScale want;
    } rows[] = {
        {"1", true, {1, 1}},      {"2", true, {2, 1}},     {"8", true, {8, 1}},      {"0.5", true, {1, 2}},
        {"0.25", true, {1, 4}},   {"1/4", true, {1, 4}},   {"2/8", true, {1, 4}},    {"1.5", true, {3, 2}},
        {"0.000001", true, {1, 1000000}},                  {"8/1", true, {8, 1}},    {"0", false, {}},
        {"0.0", false, {}},       {"8.5", false, {}},      {"9", false, {}},         {"17/2", false, {}},
        {"1/0", false, {}},       {"0/3", false, {}},      {"-1", false, {}},        {".5", false, {}},
        {"1/", false, {}},        {"", false, {}},         {"1e-2", false, {}},      {"half", false, {}},
    };
    for (const auto& r : rows) {
        auto s = kfm::ParseSheetScale(r.text);
        EXPECT_EQ(s.ok(), r.ok) << r.text;
        if (s.ok() && r.ok) {
            EXPECT_EQ(s.value(), r.want) << r.text;
        }
        if (!s.ok()) {
            EXPECT_EQ(s.problem().code, "usage") << r.text;
        }
    }
}

}  // namespace
