// Which part of a window spanning several monitors is vistrane-hack's
// screen: the part on the monitor that shows the most of it.
#include "tools/vistrane-hack/monitor_part.h"

#include <gtest/gtest.h>

namespace {

// The part is given in the window's own coordinates, with right and bottom just past its end. A
// window from 1000 to 2200 meets the right monitor at 1280, so its part runs from 280 to 1200.
TEST(MonitorPartTest, TheMonitorThatShowsTheMostOfTheWindow)
{
    // 1280 x 800 at 0, 0 (the primary) and 1024 x 768 to its right.
    const std::vector<backend::Rect> two = {{0, 0, 1280, 800}, {1280, 0, 2304, 768}};
    struct Row {
        const char* what;
        backend::Rect window;
        std::vector<backend::Rect> monitors;
        backend::Rect part;
    };
    // The area shown decides: in the last row 800 x 232 below beats 800 x 168 above. Equal areas
    // go to the monitor listed first, so the list's order matters. With one monitor, none, or none
    // that the window touches, the whole window is the part: the row beyond the edge keeps its
    // width of 500, though only 280 of it lie on the monitor.
    const Row rows[] = {
        {"within the primary", {100, 100, 500, 400}, two, {0, 0, 400, 300}},
        {"within the other", {1400, 50, 1800, 350}, two, {0, 0, 400, 300}},
        {"the root window across both", {0, 0, 2304, 800}, two, {0, 0, 1280, 800}},
        {"more of it on the right", {1000, 100, 2200, 600}, two, {280, 0, 1200, 500}},
        {"more of it on the left", {300, 100, 1500, 600}, two, {0, 0, 980, 500}},
        {"as much on each: the first, the primary", {1180, 0, 1380, 100}, two, {0, 0, 100, 100}},
        {"as much on each, the other listed first", {1180, 0, 1380, 100}, {two[1], two[0]}, {100, 0, 200, 100}},
        {"taller than the right one: its strip below shows nothing", {1200, 0, 2304, 800}, two, {80, 0, 1104, 768}},
        {"one monitor, the window beyond its edge", {1000, 0, 1500, 500}, {two[0]}, {0, 0, 500, 500}},
        {"on no monitor", {3000, 0, 3200, 100}, two, {0, 0, 200, 100}},
        {"no monitors known", {0, 0, 640, 480}, {}, {0, 0, 640, 480}},
        {"a monitor above, one below", {0, 600, 800, 1000}, {{0, 0, 1024, 768}, {0, 768, 1024, 1536}}, {0, 168, 800, 400}},
    };
    for (const Row& r : rows) {
        backend::Rect got = hack::LargestMonitorPart(r.window, r.monitors);
        EXPECT_EQ(got.left, r.part.left) << r.what;
        EXPECT_EQ(got.top, r.part.top) << r.what;
        EXPECT_EQ(got.right, r.part.right) << r.what;
        EXPECT_EQ(got.bottom, r.part.bottom) << r.what;
    }
}

}  // namespace
