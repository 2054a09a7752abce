// Windows: the messages of creation, destruction, closing and activation,
// in Windows order.
#include "tests/platform/layer_fixture.h"
#include "tests/platform/message_tables.h"

namespace vistrane_test {
namespace {

using WindowTest = LayerTest;

// A class that does not exist makes no window and no message (failures
// of WM_NCCREATE and WM_CREATE: message_rows_test.cpp).
TEST_F(WindowTest, CreationWithoutItsClass)
{
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Log().empty());
}

// The computer-based-training hooks hear of each new window before its
// first message, the newest hook first; a hook that answers nonzero stops
// the creation without a message, and an unhooked hook hears nothing.
struct HookCall {
    char hook;
    int code;
    HWND hwnd;
    size_t messagesBefore;  // what the window had received by then
    // Filled in by HookA; HookB leaves it null.
    LPCSTR className;
};
// Global because hook procedures are plain functions that cannot capture a test's locals. They
// outlive a test, so the test resets them first.
std::vector<HookCall> g_hookCalls;
HHOOK g_hookA = nullptr;
HHOOK g_hookB = nullptr;
// What HookA answers. 0 lets it pass the call on to the next hook; any other value is returned at
// once, so HookB is not reached and the creation is refused.
LRESULT g_hookAAnswer = 0;

LRESULT HookA(int code, WPARAM wParam, LPARAM lParam)
{
    auto* cbt = reinterpret_cast<CBT_CREATEWND*>(lParam);
    g_hookCalls.push_back({'A', code, reinterpret_cast<HWND>(wParam), Log().size(), cbt->lpcs->lpszClass});
    if (g_hookAAnswer) return g_hookAAnswer;
    return CallNextHookEx(g_hookA, code, wParam, lParam);
}

LRESULT HookB(int code, WPARAM wParam, LPARAM lParam)
{
    g_hookCalls.push_back({'B', code, reinterpret_cast<HWND>(wParam), Log().size(), nullptr});
    return CallNextHookEx(g_hookB, code, wParam, lParam);
}

TEST_F(WindowTest, CreationHooks)
{
    g_hookCalls.clear();
    g_hookAAnswer = 0;
    // Of the hook types tried here, WH_CBT is accepted and its neighbour is refused with a null
    // handle.
    EXPECT_EQ(SetWindowsHookEx(WH_CBT + 1, HookA, nullptr, GetCurrentThreadId()), nullptr);
    // B goes in first, which makes A the newest and so the first to be called.
    g_hookB = SetWindowsHookEx(WH_CBT, HookB, nullptr, GetCurrentThreadId());
    g_hookA = SetWindowsHookEx(WH_CBT, HookA, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hookA, nullptr);
    ASSERT_NE(g_hookB, nullptr);

    LPCSTR cls = RecordingClass();
    HWND h = CreateWindowEx(0, cls, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(g_hookCalls.size(), 2u);
    EXPECT_EQ(g_hookCalls[0].hook, 'A');
    EXPECT_EQ(g_hookCalls[1].hook, 'B');
    for (const HookCall& c : g_hookCalls) {
        EXPECT_EQ(c.code, HCBT_CREATEWND) << c.hook;
        // The window has its handle by the time the hooks run, and it is the one CreateWindowEx
        // returns later.
        EXPECT_EQ(c.hwnd, h) << c.hook;
        EXPECT_EQ(c.messagesBefore, 0u) << c.hook;
    }
    EXPECT_STREQ(g_hookCalls[0].className, cls);
    ExpectSequence(kCreate, "after the hooks");

    g_hookCalls.clear();
    Log().clear();
    g_hookAAnswer = 1;
    EXPECT_EQ(CreateWindowEx(0, cls, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A single call: HookA answered without passing it on. The handle it was given no longer names
    // a window.
    ASSERT_EQ(g_hookCalls.size(), 1u);
    EXPECT_FALSE(IsWindow(g_hookCalls[0].hwnd));
    EXPECT_TRUE(Log().empty());

    g_hookCalls.clear();
    EXPECT_TRUE(UnhookWindowsHookEx(g_hookA));
    EXPECT_FALSE(UnhookWindowsHookEx(g_hookA));
    // HookA would still answer 1, so a window that gets created shows that the hook is really
    // gone. HookB, which is still in place, is now called directly.
    EXPECT_NE(CreateWindowEx(0, cls, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    ASSERT_EQ(g_hookCalls.size(), 1u);
    EXPECT_EQ(g_hookCalls[0].hook, 'B');
    // Hooks left in place would also hear of windows created later.
    EXPECT_TRUE(UnhookWindowsHookEx(g_hookB));
}

TEST_F(WindowTest, DestroyHidesDeactivatesAndTakesTimersAndMessagesAlong)
{
    HWND h = MakePopup();
    // Left in the queue unread; destroying the window must take it out, which the last check of
    // this test confirms.
    PostMessage(h, WM_USER, 1, 2);
    ASSERT_EQ(SetTimer(h, 42, 100, nullptr), 42u);
    EXPECT_TRUE(DestroyWindow(h));  // the messages: message_rows_test.cpp
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_FALSE(headless::WindowShown());
    EXPECT_FALSE(DestroyWindow(h));
    // The timer was set for 100 ms and no time has passed, so the empty queue below would not
    // reveal a timer that survived. That KillTimer finds nothing does.
    EXPECT_FALSE(KillTimer(h, 42));
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << user::MessageName(m.message);
}

// WM_CLOSE, SC_CLOSE and Alt+F4 all end in DestroyWindow through the
// default handling.
TEST_F(WindowTest, ClosingThroughDefaultHandling)
{
    // The column first holds the messages particular to each way of closing. What follows is the
    // same in all rows and is joined on when comparing.
    struct Row {
        const char* how;
        std::function<void(HWND)> act;
        std::vector<Expect> first;
    };
    const Row rows[] = {
        {"WM_CLOSE posted", [](HWND h) { PostMessage(h, WM_CLOSE, 0, 0); }, {{WM_CLOSE}}},
        {"SC_CLOSE", [](HWND h) { SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0); }, {W(WM_SYSCOMMAND, SC_CLOSE), {WM_CLOSE}}},
        {"Alt+F4",
         [](HWND) {
             // F4 arrives as WM_SYSKEYDOWN because Alt is already down. The default handling turns
             // it into SC_CLOSE, and that into WM_CLOSE.
             headless::Key(0, VK_MENU, true);
             headless::Key(0, VK_F4, true);
         },
         {W(WM_SYSKEYDOWN, VK_MENU), W(WM_SYSKEYDOWN, VK_F4), W(WM_SYSCOMMAND, SC_CLOSE), {WM_CLOSE}}},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        // Starts each row from a new state, with no window or held key left from the row before.
        Fresh();
        HWND h = MakePopup();
        rows[i].act(h);
        Pump();
        ExpectSequence(Join({rows[i].first, kHideDeactivateDestroy}), std::string("row ") + std::to_string(i) + " " + rows[i].how);
        EXPECT_FALSE(IsWindow(h)) << "row " << i;
    }
}

// Another program takes the focus: the three messages with wParam 0 in this
// order, whatever the window answers to the first; then it gives it back.
TEST_F(WindowTest, LosingAndGainingTheFocus)
{
    HWND h = MakePopup();
    // Answers just the deactivating WM_NCACTIVATE, the one with wParam FALSE. The activating one
    // further down goes the usual way.
    Answers() = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
        if (m != WM_NCACTIVATE || w != FALSE) return false;
        *r = 0;  // refuses to be deactivated
        return true;
    };
    // Only queues the change of focus; the window gets its messages when Pump runs the queue.
    headless::Deactivate(0);
    Pump();
    ExpectSequence({W(WM_NCACTIVATE, FALSE), W(WM_ACTIVATE, WA_INACTIVE), W(WM_ACTIVATEAPP, FALSE), {WM_KILLFOCUS}}, "deactivate");
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // The framework's lookup must turn the missing window into a null pointer, not into an object
    // around a null handle.
    EXPECT_EQ(CWnd::FromHandle(GetActiveWindow()), nullptr);

    headless::Activate(0);
    Pump();
    // Not the deactivation reversed: the palette query comes first and WM_ACTIVATEAPP goes before
    // WM_NCACTIVATE here, while it came after WM_ACTIVATE there.
    ExpectSequence({{WM_QUERYNEWPALETTE}, W(WM_ACTIVATEAPP, TRUE), W(WM_NCACTIVATE, TRUE), W(WM_ACTIVATE, WA_ACTIVE), {WM_SETFOCUS}},
                   "activate");
    EXPECT_EQ(GetActiveWindow(), h);

    // Keys go nowhere while the program has no focus.
    headless::Deactivate(0);
    headless::Key(0, 'A', true);
    Pump();
    Log().clear();
    // The high bit means the key is down. The key state follows the keyboard even when no window
    // is there to get the message.
    EXPECT_EQ(GetKeyState('A') & 0x8000, 0x8000);
}

TEST_F(WindowTest, NoWindowMeansNoActiveWindow)
{
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // Without WS_VISIBLE a new window is not activated; showing it does that.
    HWND hidden = CreateWindowEx(0, RecordingClass(), "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // ShowWindow returns whether the window was visible before, not whether the call worked, so
    // FALSE is right here.
    EXPECT_FALSE(ShowWindow(hidden, SW_SHOW));
    EXPECT_EQ(GetActiveWindow(), hidden);
}

TEST_F(WindowTest, ChildrenGoWithTheirParent)
{
    HWND parent = MakePopup();
    HWND child = CreateWindowEx(0, RecordingClass(), "", WS_CHILD, 1, 2, 3, 4, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    RECT rc;
    GetWindowRect(child, &rc);
    EXPECT_EQ(rc.left, 1);
    // The last arguments of CreateWindowEx are a width and a height: y 2 plus height 4 gives a
    // bottom of 6.
    EXPECT_EQ(rc.bottom, 6);
    Log().clear();
    DestroyWindow(parent);
    std::vector<std::pair<HWND, UINT>> order;
    // The log holds the messages of both windows in the order they arrived, so one list shows how
    // the two interleave.
    for (const auto& r : Log())
        if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY) order.push_back({r.hwnd, r.msg});
    // WM_DESTROY runs from the parent down and WM_NCDESTROY from the child up, so the parent still
    // exists while its child is taken apart.
    std::vector<std::pair<HWND, UINT>> want = {{parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, want);
    EXPECT_FALSE(IsWindow(child));
}

// The window's procedure can be replaced, as a program subclasses a window:
// messages reach the new one, which passes them on with CallWindowProc.
LRESULT g_subclassed = 0;
// Must be set before a message reaches SubclassProc, which hands each one on to it.
WNDPROC g_oldProc = nullptr;
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_subclassed++;
    return CallWindowProc(g_oldProc, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedure)
{
    HWND h = MakePopup();
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
    g_subclassed = 0;
    // The call returns the procedure it replaces. No message is handled between the exchange and
    // the assignment, so SubclassProc does not see a null g_oldProc.
    g_oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    EXPECT_EQ(g_oldProc, &RecordingProc);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&SubclassProc));
    SendMessage(h, WM_USER + 1, 7, 0);
    PostMessage(h, WM_USER + 2, 8, 0);
    Pump();
    // One for the sent message and one for the posted one: both paths must look up the procedure
    // in force now.
    EXPECT_EQ(g_subclassed, 2);
    ExpectSequence({W(WM_USER + 1, 7), W(WM_USER + 2, 8)}, "through the subclass to the old procedure");

    struct Row {
        HWND hwnd;
        int index;
        LONG_PTR value;
    };
    // Another index, a null procedure and a window that does not exist. Each call returns 0 and
    // must leave the procedure of h as it was.
    const Row refused[] = {{h, -16, 1}, {h, GWLP_WNDPROC, 0}, {reinterpret_cast<HWND>(999), GWLP_WNDPROC, 1}};
    for (size_t i = 0; i < std::size(refused); i++) {
        EXPECT_EQ(SetWindowLongPtr(refused[i].hwnd, refused[i].index, refused[i].value), 0) << "row " << i;
        EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&SubclassProc)) << "row " << i;
    }
    EXPECT_EQ(GetWindowLongPtr(h, -16), 0);
}

// A new screen size from the backend, in its place among the input: the
// surface keeps what fits, GetSystemMetrics reports the size, and each
// top-level window (not a child) is sent WM_DISPLAYCHANGE with the bits per
// pixel and the size. Changes at one time make one message; the same size
// makes none.
TEST_F(WindowTest, ScreenSizeChangesReachEveryTopLevelWindow)
{
    HWND a = MakePopup();
    // The second top-level window. The child after it must not get the message, although it uses
    // the same recording class.
    HWND b = CreateWindowEx(0, RecordingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, RecordingClass(), "", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
    ASSERT_TRUE(b && child);
    // Row takes y and the index is x. The pixel at (10, 10) lies inside the final 200 x 120 and
    // must survive; the one at (300, 150) lies outside it.
    gdi::Screen().Row(10)[10] = 0xFF0000;
    gdi::Screen().Row(150)[300] = 0x00FF00;
    // Handles and then drops what the creation left behind, so that the log starts with the input
    // below.
    Pump();
    Log().clear();

    // Queued for the same time as the first resize but before it, so WM_KEYDOWN must arrive ahead
    // of WM_DISPLAYCHANGE.
    headless::Key(100, "a", true);
    headless::ResizeScreen(100, 400, 300);
    // Two changes at 100 ms count as one, and the later size wins: 400 x 300 is never reported.
    // The change at 200 ms repeats the current size and is dropped.
    headless::ResizeScreen(100, 200, 120);
    headless::ResizeScreen(200, 200, 120);
    // Brings the WM_CLOSE that ends the loop below.
    headless::EndAt(300);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) && m.message != WM_CLOSE) DispatchMessage(&m);

    std::vector<Received> got;
    for (const Received& r : Log())
        if (r.msg == WM_DISPLAYCHANGE || r.msg == WM_KEYDOWN) got.push_back(r);
    // One key message and one size message for each of the two top-level windows. A message to the
    // child, one for 400 x 300 or one for the repeated size would raise the count.
    ASSERT_EQ(got.size(), 3u) << Describe(Log());
    EXPECT_EQ(got[0].msg, WM_KEYDOWN);
    for (size_t i = 1; i < 3; i++) {
        EXPECT_EQ(got[i].msg, WM_DISPLAYCHANGE);
        EXPECT_EQ(got[i].wParam, 32u);
        // The width is in the low half of lParam and the height in the high half.
        EXPECT_EQ(got[i].lParam, MAKELPARAM(200, 120));
    }
    // The windows are told in the order they were created.
    EXPECT_EQ(got[1].hwnd, a);
    EXPECT_EQ(got[2].hwnd, b);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 200);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 120);
    EXPECT_EQ(gdi::Screen().Row(10)[10], 0xFF0000u);
    EXPECT_EQ(headless::ScreenWidth(), 200);
}

}  // namespace
}  // namespace vistrane_test
