// The queue: filters, WM_QUIT, timers, the framework's loop with its idle
// processing and pacing, and the ways a run ends (the order of retrieval
// and a late tick: message_rows_test.cpp).
#include "tests/platform/layer_fixture.h"

#include "platform/afx.h"

#include <csignal>
#include <poll.h>

namespace vistrane_test {
namespace {

using QueueTest = LayerTest;

TEST_F(QueueTest, PeekWithoutRemovingAndFilters)
{
    HWND h = MakePopup();
    PostMessage(h, WM_USER, 7, 0);
    PostMessage(nullptr, WM_USER + 5, 0, 0);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 7u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_TRUE(PeekMessage(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);
}

TEST_F(QueueTest, TimerTicksAndPeriods)
{
    struct Row {
        UINT period;
        std::vector<uint32_t> ticks;
    };
    // Below 10 ms (0 included) a period counts as 10 ms.
    const Row rows[] = {{100, {100, 200, 300}}, {0, {10, 20, 30}}, {3, {10, 20, 30}}, {10, {10, 20, 30}}};
    for (size_t i = 0; i < std::size(rows); i++) {
        Fresh();
        HWND h = MakePopup();
        SetTimer(h, 9, rows[i].period, nullptr);
        std::vector<uint32_t> ticks;
        MSG m;
        while (ticks.size() < 3 && GetMessage(&m, nullptr, 0, 0))
            if (m.message == WM_TIMER) ticks.push_back(headless::NowMs());
        EXPECT_EQ(ticks, rows[i].ticks) << "row " << i;
    }
}

TEST_F(QueueTest, KillTimerTakesThePendingTickAlong)
{
    HWND h = MakePopup();
    SetTimer(h, 1, 50, nullptr);
    SetTimer(h, 2, 70, nullptr);
    headless::Spend(100);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 77));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    // Setting a timer again restarts it.
    SetTimer(h, 2, 500, nullptr);
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(headless::NowMs(), 600u);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(uintptr_t{999}), 1, 10, nullptr), 0u) << "a window that does not exist";
}

TEST_F(QueueTest, TimerWithoutWindowCallsItsProcedure)
{
    static std::vector<UINT> calls;
    calls.clear();
    UINT id = SetTimer(nullptr, 0, 20, [](HWND, UINT msg, UINT idEvent, DWORD) { calls.push_back(msg == WM_TIMER ? idEvent : 0); });
    ASSERT_NE(id, 0u);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    DispatchMessage(&m);
    EXPECT_EQ(calls, std::vector<UINT>{id});
}

// ---- the framework's loop ------------------------------------------------------

class RecordingApp : public CWinApp {
public:
    std::vector<LONG> counts;
    LONG askUntil = 0;  // OnIdle returns TRUE for counts below this
    bool always = false;
    BOOL OnIdle(LONG lCount) override
    {
        counts.push_back(lCount);
        return always || lCount < askUntil;
    }
};

// A window that quits with a code after some ticks.
struct QuitAfter {
    static inline int ticks = 0;
    static inline int limit = 0;
    static inline int code = 0;
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_TIMER && ++ticks == limit) DestroyWindow(h);
        if (m == WM_DESTROY) PostQuitMessage(code);
        return DefWindowProc(h, m, w, l);
    }
};

HWND MakeQuitter(int limit, int code)
{
    QuitAfter::ticks = 0;
    QuitAfter::limit = limit;
    QuitAfter::code = code;
    WNDCLASS wc{};
    wc.lpfnWndProc = QuitAfter::Proc;
    wc.lpszClassName = "QuitAfter";
    RegisterClass(&wc);
    return CreateWindowEx(0, "QuitAfter", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(QueueTest, IdleCountsRestartAfterEachMessageAndRunReturnsTheQuitCode)
{
    RecordingApp app;
    app.askUntil = 3;
    HWND h = MakeQuitter(2, 7);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    SetTimer(h, 1, 100, nullptr);
    EXPECT_EQ(app.Run(), 7);
    // A round of idle passes 0..3 (FALSE at 3) at the start and after the
    // first tick; the second tick destroys the window, and the quit that
    // follows ends the loop before any idle pass.
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(app.m_msgCur.message, WM_QUIT);
}

TEST_F(QueueTest, DefaultIdleProcessingDoesNotSlowTimers)
{
    struct Ticks : CWinApp {
    } app;
    HWND h = MakeQuitter(5, 0);
    static std::vector<uint32_t> times;
    times.clear();
    SetTimer(h, 1, 10, nullptr);
    TIMERPROC note = [](HWND, UINT, UINT, DWORD t) { times.push_back(t); };
    SetTimer(nullptr, 0, 10, note);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(times, (std::vector<uint32_t>{10, 20, 30, 40}));
}

// Idle processing that always asks for more never waits: each pass takes
// one refresh interval of the virtual clock, so an end time arrives.
TEST_F(QueueTest, ALoopThatNeverWaitsIsPacedToTheRefreshRate)
{
    RecordingApp app;
    app.always = true;
    MakeQuitter(1000, 4);
    headless::EndAt(1000);
    EXPECT_EQ(app.Run(), 4);
    // The first pass shows at once, the next one at the first refresh: 60
    // passes a second after that, and the end arrives with the picture that
    // comes after 1000 ms.
    EXPECT_EQ(app.counts.size(), 62u);
    EXPECT_EQ(headless::NowMicros(), 61 * (1000000 / 60));
}

// Passes that take 6 or 20 ms in turn (13 ms on average, less than the
// refresh interval of 16.7 ms) still make 60 passes a second: a pass that
// overran its refresh is followed by one that starts at once.
TEST_F(QueueTest, PacingKeepsTheRefreshRateWhenAPassOverruns)
{
    struct Working : CWinApp {
        int passes = 0;
        BOOL OnIdle(LONG) override
        {
            headless::Spend(++passes % 2 ? 6 : 20);
            return TRUE;
        }
    } app;
    MakeQuitter(1000, 0);
    headless::EndAt(1000);
    app.Run();
    EXPECT_NEAR(app.passes, 60, 1);
}

TEST_F(QueueTest, PacingShowsOnePictureAPass)
{
    struct Drawing : CWinApp {
        HDC dc = GetDC(nullptr);
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        int passes = 0;
        BOOL OnIdle(LONG) override
        {
            RECT r{static_cast<int16_t>(passes % 300), 0, static_cast<int16_t>(passes % 300 + 8), 8};
            FillRect(dc, &r, brush);
            return ++passes < 30;
        }
    } app;
    MakeQuitter(1000, 0);
    int before = headless::PresentCount();
    EXPECT_EQ(app.Run(), 0);  // nothing left to wait for ends the run
    EXPECT_EQ(headless::PresentCount() - before, 30);
    // The first pass shows at once; each further pass waits for the next
    // refresh (the 30th, which asks for no more, is shown before the wait).
    EXPECT_EQ(headless::NowMicros(), 28 * (1000000 / 60));
}

TEST_F(QueueTest, NothingToWaitForEndsTheRun)
{
    struct Row {
        const char* what;
        bool window;
        bool ignoresClose;
        std::vector<UINT> want;  // messages the loop retrieves
    };
    const Row rows[] = {
        {"no window", false, false, {WM_QUIT}},
        {"a window", true, false, {WM_CLOSE, WM_QUIT}},
        {"a window that stays", true, true, {WM_CLOSE, WM_QUIT}},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        Fresh();
        HWND h = nullptr;
        if (rows[i].window) {
            h = MakePopup();
            Answers() = [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT* r) {
                if (m == WM_DESTROY) PostQuitMessage(0);
                if (m != WM_CLOSE || !rows[i].ignoresClose) return false;
                *r = 0;
                return hwnd != nullptr;
            };
        }
        std::vector<UINT> got;
        MSG m;
        for (;;) {
            BOOL more = GetMessage(&m, nullptr, 0, 0);
            if (m.message != WM_MOUSEMOVE) got.push_back(m.message);
            if (!more) break;
            DispatchMessage(&m);
        }
        EXPECT_EQ(got, rows[i].want) << "row " << i << " " << rows[i].what;
        EXPECT_EQ(m.wParam, 0u) << "row " << i;
        EXPECT_EQ(IsWindow(h) != FALSE, rows[i].ignoresClose) << "row " << i;
        Answers() = nullptr;
    }
}

TEST_F(QueueTest, SignalsCloseTheTopLevelWindow)
{
    user::InstallSignalHandlers();
    struct Row {
        int sig;
        bool window;
        UINT want;
    };
    const Row rows[] = {{SIGTERM, true, WM_CLOSE}, {SIGINT, true, WM_CLOSE}, {SIGHUP, true, WM_CLOSE}, {SIGTERM, false, WM_QUIT}};
    for (size_t i = 0; i < std::size(rows); i++) {
        Fresh();
        HWND h = rows[i].window ? MakePopup() : nullptr;
        if (h) SetTimer(h, 1, 1000, nullptr);  // something to wait for
        std::raise(rows[i].sig);
        // A backend's wait sees the signal on the descriptor, until the
        // loop has handled it.
        pollfd fd{user::SignalFd(), POLLIN, 0};
        EXPECT_EQ(poll(&fd, 1, 0), 1) << "row " << i;
        MSG m;
        GetMessage(&m, nullptr, 0, 0);
        EXPECT_EQ(poll(&fd, 1, 0), 0) << "row " << i;
        EXPECT_EQ(m.message, rows[i].want) << "row " << i;
        EXPECT_EQ(m.hwnd, h) << "row " << i;
        EXPECT_EQ(headless::NowMs(), 0u) << "row " << i << ": at once";
    }
}

}  // namespace
}  // namespace vistrane_test
