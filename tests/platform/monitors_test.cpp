// Monitors beside the screen: the virtual screen's metrics, the cursor
// confined to the monitors and to 16 bits, and input over another monitor
// going to the program's active window with client coordinates outside it.
#include "tests/platform/layer_fixture.h"

namespace vistrane_test {
namespace {

using MonitorsTest = LayerTest;

// The screen is 320 × 200 at (0, 0).
TEST_F(MonitorsTest, TheVirtualScreenHoldsEveryMonitor)
{
    struct Row {
        const char* what;
        std::vector<backend::Rect> others;
        int x, y, cx, cy, count;
    };
    const Row rows[] = {
        {"the screen alone", {}, 0, 0, 320, 200, 1},
        {"a larger one to the right", {{320, 0, 1344, 768}}, 0, 0, 1344, 768, 2},
        {"one to the left and above", {{-1024, -100, 0, 668}}, -1024, -100, 1344, 768, 2},
        {"one below, one far right", {{0, 200, 320, 400}, {2000, 0, 2100, 50}}, 0, 0, 2100, 400, 3},
    };
    for (const Row& r : rows) {
        Fresh();
        headless::SetOtherMonitors(r.others);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320) << r.what;
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 200) << r.what;
        EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), r.x) << r.what;
        EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), r.y) << r.what;
        EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), r.cx) << r.what;
        EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), r.cy) << r.what;
        EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), r.count) << r.what;
    }
}

// The cursor goes where a monitor is, to the nearest point of one when
// asked for a place that none shows, and never beyond 16 bits.
TEST_F(MonitorsTest, TheCursorStaysOnTheMonitors)
{
    // The screen, one of 1024 × 768 to its right with its top 100 higher,
    // and one far to the left beyond what 16 bits hold.
    headless::SetOtherMonitors({{320, -100, 1344, 668}, {-40000, 0, -39000, 200}});
    struct Row {
        int x, y, wantX, wantY;
    };
    const Row rows[] = {
        /* 0 */ {500, -50, 500, -50},     // on the right-hand one, above the screen's top
        /* 1 */ {1343, 667, 1343, 667},   // its bottom right pixel
        /* 2 */ {1500, 300, 1343, 300},   // beyond its right edge
        /* 3 */ {100, -50, 100, 0},       // above the screen, where nothing is: the screen's top is nearer
        /* 4 */ {100, 300, 100, 199},     // below the screen, where nothing is: the screen is nearer
        /* 5 */ {319, 700, 320, 667},     // below both: the other's corner is nearer
        /* 6 */ {-39500, 100, -32768, 100},  // that far, 16 bits stop it
        /* 7 */ {-10, 50, 0, 50},
    };
    MakePopup();
    for (size_t i = 0; i < std::size(rows); i++) {
        ASSERT_TRUE(SetCursorPos(rows[i].x, rows[i].y));
        POINT p{};
        GetCursorPos(&p);
        EXPECT_EQ(p.x, rows[i].wantX) << "row " << i;
        EXPECT_EQ(p.y, rows[i].wantY) << "row " << i;
    }
    // Scripted moves stop at the monitors' edges as well.
    SetCursorPos(1000, 0);
    headless::MouseMoveBy(0, 2000, -2000);
    Pump();
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 1343);
    EXPECT_EQ(p.y, -100);
}

// The system's own moves of the pointer for a change of the monitors (the
// monitor under it went, and it was put on the nearest one left) are no
// movement: the program's cursor stays where it was, and real movements
// and SetCursorPos go on from there, as often as it happens. Mouse
// messages keep the desktop's positions.
TEST_F(MonitorsTest, TheSystemsOwnMovesOfThePointerLeaveTheCursorInPlace)
{
    headless::SetOtherMonitors({{320, 0, 640, 200}});
    MakePopup();
    SetCursorPos(500, 100);
    Pump();
    auto cursor = [] {
        POINT p{};
        GetCursorPos(&p);
        return std::pair<int, int>(p.x, p.y);
    };
    headless::SetOtherMonitors({});
    backend::Get().WarpCursor(319, 100);
    user::InputCursorMovedBySystem(-181, 0);
    EXPECT_EQ(cursor(), std::make_pair(500, 100)) << "after the monitor went";
    Log().clear();
    headless::MouseMoveBy(0, -2, -1);
    Pump();
    EXPECT_EQ(cursor(), std::make_pair(498, 99)) << "after a real movement";
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back().msg, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(Log().back().lParam, MAKELPARAM(317, 99)) << "the message's position is the desktop's";
    // The nudge of a button press: set one pixel away, read back the same.
    ASSERT_TRUE(SetCursorPos(499, 100));
    EXPECT_EQ(cursor(), std::make_pair(499, 100)) << "after SetCursorPos";
    int x = 0, y = 0;
    backend::Get().CursorPos(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(318, 100)) << "where the pointer went";
    // A second move adds to the first; one that brings the pointer back
    // (the monitor came back) undoes it.
    backend::Get().WarpCursor(0, 100);
    user::InputCursorMovedBySystem(-318, 0);
    EXPECT_EQ(cursor(), std::make_pair(499, 100)) << "after a second move";
    headless::SetOtherMonitors({{320, 0, 640, 200}});
    backend::Get().WarpCursor(499, 100);
    user::InputCursorMovedBySystem(499, 0);
    EXPECT_EQ(cursor(), std::make_pair(499, 100)) << "after a move back";
    ASSERT_TRUE(SetCursorPos(10, 10));
    backend::Get().CursorPos(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 10)) << "with the moves undone, no offset is left";
}

// Over a monitor beside the screen, the program's full-screen window gets
// the mouse as though it had captured it: the client coordinates lie
// outside it, in 16 bits each; over the screen, nothing changes.
TEST_F(MonitorsTest, InputOverAnotherMonitorGoesToTheActiveWindow)
{
    headless::SetOtherMonitors({{-200, 0, 0, 150}, {320, 0, 640, 200}});
    HWND h = MakePopup();
    headless::MouseMoveTo(0, -5, 20);
    headless::MouseButton(0, headless::Button::Left, true);
    headless::MouseButton(0, headless::Button::Left, false);
    headless::MouseMoveTo(0, 400, 150);
    headless::MouseMoveTo(10, 30, 40);
    Pump();
    struct Row {
        UINT msg;
        int x, y;
    };
    const Row rows[] = {{WM_MOUSEMOVE, -5, 20}, {WM_LBUTTONDOWN, -5, 20}, {WM_LBUTTONUP, -5, 20}, {WM_MOUSEMOVE, 400, 150}};
    std::vector<Received> mouse;
    for (const auto& r : Log())
        if (r.msg >= WM_MOUSEFIRST && r.msg <= WM_MOUSELAST) mouse.push_back(r);
    ASSERT_EQ(mouse.size(), std::size(rows)) << Describe(Log());
    for (size_t i = 0; i < std::size(rows); i++) {
        EXPECT_EQ(mouse[i].hwnd, h) << "row " << i;
        EXPECT_EQ(mouse[i].msg, rows[i].msg) << "row " << i;
        EXPECT_EQ(static_cast<int16_t>(LOWORD(static_cast<DWORD>(mouse[i].lParam))), rows[i].x) << "row " << i;
        EXPECT_EQ(static_cast<int16_t>(HIWORD(static_cast<DWORD>(mouse[i].lParam))), rows[i].y) << "row " << i;
    }
    // The last move, back on the screen, goes to the window as ever.
    Log().clear();
    headless::EndAt(20);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) && m.message != WM_CLOSE) DispatchMessage(&m);
    bool moved = false;
    for (const auto& r : Log())
        if (r.msg == WM_MOUSEMOVE) moved = r.hwnd == h && r.lParam == MAKELPARAM(30, 40);
    EXPECT_TRUE(moved) << Describe(Log());
}

// A window that does not cover the screen gets nothing of what happens
// over the screen beside it, but does get what happens over another
// monitor, which only the backend's black shows.
TEST_F(MonitorsTest, OffTheWindowButOnTheScreenInputIsLost)
{
    headless::SetOtherMonitors({{320, 0, 640, 200}});
    HWND h = CreateWindowEx(0, RecordingClass(), "", WS_POPUP | WS_VISIBLE, 100, 50, 100, 100, nullptr, nullptr, nullptr, nullptr);
    Pump();
    Log().clear();
    headless::MouseMoveTo(0, 10, 10);
    Pump();
    for (const auto& r : Log()) EXPECT_NE(r.msg, WM_MOUSEMOVE) << "over the screen, off the window";
    headless::MouseMoveTo(0, 330, 10);
    Pump();
    bool got = false;
    for (const auto& r : Log())
        if (r.msg == WM_MOUSEMOVE) got = r.hwnd == h && r.lParam == MAKELPARAM(230, static_cast<WORD>(-40));
    EXPECT_TRUE(got) << Describe(Log());
}

}  // namespace
}  // namespace vistrane_test
