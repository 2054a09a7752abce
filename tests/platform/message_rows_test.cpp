// The message sequences of creation, activation and destruction, keys,
// the order of retrieval, timers and the cursor, as tables that run
// against the layer on Linux and, in the Windows build, against the
// system's own windows, input queue and timers.
#ifdef _WIN32
#include "tests/platform/message_tables.h"
#include "tests/support/system_input.h"
#else
#include "tests/platform/layer_fixture.h"
#include "tests/platform/message_tables.h"
#endif

#include <chrono>
#include <thread>

namespace vistrane_test {
namespace {

#ifdef _WIN32
// The system's windows of a test, destroyed before the next.
std::vector<HWND>& Made()
{
    static std::vector<HWND> made;
    return made;
}

void FreshRun()
{
    for (HWND h : Made())
        if (IsWindow(h)) DestroyWindow(h);
    Made().clear();
    Pump();
    Log().clear();
}

// Time passes without the queue being looked at.
void Spend(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What the system queues for a new window (its first mouse move) comes
// from the X server a moment later.
void Settle()
{
    for (int i = 0; i < 30; i++) {
        Pump();
        Spend(10);
    }
    Pump();
}

// A key through the system's input queue.
void Key(int vk, bool down) { test_support::SystemKey(vk, down); }
DWORD Clock() { return GetTickCount(); }
#else
void FreshRun() { Fresh(); }
void Spend(int ms) { headless::Spend(ms); }
void Settle() { Pump(); }
void Key(int vk, bool down) { headless::Key(0, vk, down); }
DWORD Clock() { return GetTickCount(); }
#endif

class MessageRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshRun();
        Answers() = nullptr;
    }
    void TearDown() override
    {
        Answers() = nullptr;
        FreshRun();
    }

    HWND Popup(DWORD style)
    {
        HWND h = CreateWindowEx(WS_EX_TOPMOST, RecordingClass(), "title", style, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
#ifdef _WIN32
        Made().push_back(h);
#endif
        return h;
    }
};

TEST_F(MessageRows, CreationSequences)
{
    struct Row {
        DWORD style;
        std::vector<Expect> sent;    // during CreateWindowEx
        std::vector<Expect> queued;  // from the queue afterwards
        bool active;
    };
    const Row rows[] = {
        /* 0 */ {WS_POPUP | WS_VISIBLE, Join({kCreate, kShowActivate}), kMouseOver, true},
        /* 1 */ {WS_POPUP, kCreate, {}, false},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        FreshRun();
        HWND h = Popup(rows[i].style);
        ASSERT_NE(h, nullptr) << "row " << i;
        ExpectSequence(rows[i].sent, "row " + std::to_string(i) + " creation");
        Settle();
        ExpectSequence(rows[i].queued, "row " + std::to_string(i) + " queue");
        EXPECT_EQ(GetActiveWindow() == h, rows[i].active) << "row " << i;
    }
}

// Destroying the active window: hidden, deactivated, then destroyed.
TEST_F(MessageRows, DestructionSequence)
{
    HWND h = Popup(WS_POPUP | WS_VISIBLE);
    Settle();
    Log().clear();
    EXPECT_TRUE(DestroyWindow(h));
    ExpectSequence(kHideDeactivateDestroy, "DestroyWindow");
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// One WM_TIMER at most waits per timer; missed periods are dropped.
TEST_F(MessageRows, TimerMessagesCoalesce)
{
    HWND h = Popup(WS_POPUP | WS_VISIBLE);
    Settle();
    ASSERT_EQ(SetTimer(h, 42, 100, nullptr), 42u);
    Spend(350);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, 42u);
    EXPECT_EQ(m.hwnd, h);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "a second WM_TIMER for the missed periods";
    EXPECT_TRUE(KillTimer(h, 42));
    Spend(150);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "a tick after KillTimer";
}

// Creation that fails: WM_NCCREATE answered FALSE ends it with
// WM_NCDESTROY; so does WM_CREATE answered -1, with no WM_DESTROY before.
TEST_F(MessageRows, CreationThatFails)
{
    struct Row {
        UINT refuse;  // the message answered with failure
        LRESULT answer;
        std::vector<Expect> sent;
    };
    const Row rows[] = {
        /* 0 */ {WM_NCCREATE, FALSE, {{WM_NCCREATE}, {WM_NCDESTROY}}},
        /* 1 */ {WM_CREATE, -1, {{WM_NCCREATE}, W(WM_NCCALCSIZE, FALSE), {WM_CREATE}, {WM_NCDESTROY}}},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        FreshRun();
        Answers() = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != rows[i].refuse) return false;
            *r = rows[i].answer;
            return true;
        };
        EXPECT_EQ(Popup(WS_POPUP | WS_VISIBLE), nullptr) << "row " << i;
        Answers() = nullptr;
        ExpectSequence(rows[i].sent, "row " + std::to_string(i));
        Settle();
        ExpectSequence({}, "row " + std::to_string(i) + " queue");
        EXPECT_EQ(GetActiveWindow(), nullptr) << "row " << i;
    }
    // A child made in WM_CREATE goes with its parent: its WM_NCDESTROY
    // first, neither has WM_DESTROY.
    FreshRun();
    HWND child = nullptr;
    bool making = false;
    Answers() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_CREATE || making) return false;
        making = true;
        child = CreateWindowEx(WS_EX_NOPARENTNOTIFY, RecordingClass(), "", WS_CHILD, 0, 0, 5, 5, h, nullptr, nullptr, nullptr);
        *r = -1;
        return true;
    };
    EXPECT_EQ(Popup(WS_POPUP | WS_VISIBLE), nullptr);
    Answers() = nullptr;
    ASSERT_NE(child, nullptr);
    std::vector<HWND> destroyed;
    for (const Received& r : Log())
        if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY) destroyed.push_back(r.hwnd);
    ExpectSequence(Join({{{WM_NCCREATE}, W(WM_NCCALCSIZE, FALSE), {WM_CREATE}}, kCreate, {{WM_NCDESTROY}, {WM_NCDESTROY}}}),
                   "a child made in WM_CREATE");
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0], child);
    EXPECT_FALSE(IsWindow(child));
}

// Keys while Alt is down are system keys. Releasing Alt is WM_SYSKEYUP only
// when no other key went down or up since Alt went down; after Alt+x it is
// a plain WM_KEYUP.
TEST_F(MessageRows, AltKeys)
{
    struct Stroke {
        int vk;
        bool down;
    };
    struct Row {
        const char* what;
        std::vector<Stroke> keys;
        std::vector<Expect> want;
    };
    const Row rows[] = {
        /* 0 */ {"Alt+x",
                 {{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}},
                 {W(WM_SYSKEYDOWN, VK_MENU), W(WM_SYSKEYDOWN, 'X'), W(WM_SYSCHAR, 'x'), W(WM_SYSKEYUP, 'X'), W(WM_KEYUP, VK_MENU)}},
        /* 1 */ {"Alt alone", {{VK_MENU, true}, {VK_MENU, false}}, {W(WM_SYSKEYDOWN, VK_MENU), W(WM_SYSKEYUP, VK_MENU)}},
        /* 2 */ {"Alt+x, Alt up first",
                 {{VK_MENU, true}, {'X', true}, {VK_MENU, false}, {'X', false}},
                 {W(WM_SYSKEYDOWN, VK_MENU), W(WM_SYSKEYDOWN, 'X'), W(WM_SYSCHAR, 'x'), W(WM_KEYUP, VK_MENU), W(WM_KEYUP, 'X')}},
        /* 3 */ {"Alt, Alt+x, Alt alone again",
                 {{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}, {VK_MENU, true}, {VK_MENU, false}},
                 {W(WM_SYSKEYDOWN, VK_MENU), W(WM_SYSKEYDOWN, 'X'), W(WM_SYSCHAR, 'x'), W(WM_SYSKEYUP, 'X'), W(WM_KEYUP, VK_MENU),
                  W(WM_SYSKEYDOWN, VK_MENU), W(WM_SYSKEYUP, VK_MENU)}},
    };
    // One window for every row: each row lets go of every key it pressed.
    ASSERT_NE(Popup(WS_POPUP | WS_VISIBLE), nullptr);
    Settle();
    // The window answers its keys itself: no menu mode.
    Answers() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        *r = 0;
        return m >= WM_KEYFIRST && m <= WM_KEYLAST;
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        Log().clear();
        for (const Stroke& k : rows[i].keys) Key(k.vk, k.down);
        Settle();
        std::vector<Received> keys;
        for (const Received& r : Log())
            if (r.msg >= WM_KEYFIRST && r.msg <= WM_KEYLAST) keys.push_back(r);
        Log() = keys;
        ExpectSequence(rows[i].want, "row " + std::to_string(i) + " " + rows[i].what);
        if (i == 0 && keys.size() == 5) {
            DWORD high = HIWORD(static_cast<DWORD>(keys[4].lParam));
            EXPECT_EQ(high & 0xE000, 0xC000u) << "Alt's release: up, was down, Alt no longer held";
        }
    }
}

// Posted messages come first, then WM_QUIT, then input, then timers.
TEST_F(MessageRows, RetrievalOrder)
{
    HWND h = Popup(WS_POPUP | WS_VISIBLE);
    Settle();
    Log().clear();
    ASSERT_EQ(SetTimer(h, 1, 10, nullptr), 1u);
    Key('K', true);
    Key('K', false);
    PostQuitMessage(3);
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    Spend(100);
    std::vector<UINT> got;
    MSG m;
    for (int i = 0; i < 6; i++) {
        BOOL more = GetMessage(&m, nullptr, 0, 0);
        got.push_back(m.message);
        EXPECT_EQ(more, m.message != WM_QUIT);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 3u);
        }
    }
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_KEYDOWN, WM_KEYUP, WM_TIMER}));
}

// A tick that comes late leaves the timer on its grid: the next one falls
// due at the next multiple of the period from SetTimer, not a period after
// the late one.
TEST_F(MessageRows, TheTickAfterALateOneStaysOnTheGrid)
{
    constexpr DWORD kPeriod = 300;
    HWND h = Popup(WS_POPUP | WS_VISIBLE);
    Settle();
    DWORD start = Clock();
    ASSERT_EQ(SetTimer(h, 42, kPeriod, nullptr), 42u);
    Spend(static_cast<int>(kPeriod * 7 / 2));  // three ticks missed, half of the fourth period gone
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    ASSERT_TRUE(GetMessage(&m, nullptr, WM_TIMER, WM_TIMER));
    DWORD at = Clock() - start;
    EXPECT_TRUE(KillTimer(h, 42));
#ifdef _WIN32
    // The system's clock ticks in steps of up to 16 ms.
    EXPECT_GE(at + 16, 4 * kPeriod) << "on the grid: at 4 periods";
    EXPECT_LT(at, 4 * kPeriod + kPeriod / 4) << "on the grid: at 4 periods, not a period after the late tick";
#else
    EXPECT_EQ(at, 4 * kPeriod) << "on the grid: at 4 periods, not a period after the late tick";
#endif
}

// SetCursorPos makes a mouse move, to where the cursor is as well.
TEST_F(MessageRows, SetCursorPosMakesAMouseMove)
{
    Popup(WS_POPUP | WS_VISIBLE);
    Settle();
    Log().clear();
    const POINT rows[] = {{11, 12}, {11, 12}, {40, 30}};
    for (size_t i = 0; i < std::size(rows); i++) {
        ASSERT_TRUE(SetCursorPos(rows[i].x, rows[i].y)) << "row " << i;
        Settle();
        ExpectSequence(kMouseOver, "row " + std::to_string(i));
        POINT p{};
        GetCursorPos(&p);
        EXPECT_EQ(p.x, rows[i].x) << "row " << i;
        EXPECT_EQ(p.y, rows[i].y) << "row " << i;
    }
}

}  // namespace
}  // namespace vistrane_test
