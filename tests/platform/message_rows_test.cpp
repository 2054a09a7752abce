// The message sequences of creation, activation and destruction, and timer
// coalescing, as tables that run
// against the layer on Linux and, in the Windows build, against the
// system's own windows and timers.
#ifdef _WIN32
#include "tests/platform/message_tables.h"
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
#else
void FreshRun() { Fresh(); }
void Spend(int ms) { headless::Spend(ms); }
void Settle() { Pump(); }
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

}  // namespace
}  // namespace vistrane_test
