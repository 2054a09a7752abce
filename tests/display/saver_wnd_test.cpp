// The saver window on its own: how it is made, and the input that ends the
// saver (or does not), handed to its procedure directly. A window of a
// derived class counts its StopSaver calls and its deletion.
#include "platform/user/internal.h"
#include "tests/support/saver_fixture.h"

namespace vistrane_test {
namespace {

class CountingWnd : public CSaverWnd {
public:
    static inline int stops = 0;
    static inline int deleted = 0;
    ~CountingWnd() override { deleted++; }
    void StopSaver() override { stops++; }
};

// Dispatches what is queued now.
void Pump()
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Drops what is queued now: the mouse messages of a cursor moved by the
// test stay unseen by the window.
void Drop()
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

bool ClosePosted(HWND h)
{
    MSG m;
    return PeekMessage(&m, h, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) && m.message == WM_CLOSE;
}

class SaverWndTest : public SaverTest {
public:
    void SetUp() override
    {
        SaverTest::SetUp();
        CountingWnd::stops = 0;
        CountingWnd::deleted = 0;
    }

    // A saver window, shown; the window's appearing under the cursor has
    // recorded the first position (the centre) unless asked otherwise.
    HWND Make(bool recorded = true)
    {
        wnd = new CountingWnd;
        EXPECT_TRUE(wnd->CreateSaverWindow());
        Pump();
        EXPECT_EQ(CSaverWnd::s_bFirstPosition, TRUE);
        if (!recorded) CSaverWnd::s_bFirstPosition = FALSE;
        CountingWnd::stops = 0;
        return wnd->m_hWnd;
    }
    void Destroy(HWND h)
    {
        if (IsWindow(h)) DestroyWindow(h);
        Drop();
        EXPECT_EQ(CountingWnd::deleted, 1) << "the object deletes itself after its last message";
    }

    CountingWnd* wnd = nullptr;
};

TEST_F(SaverWndTest, TheWindowCoversTheScreenWithAnInvisibleCursor)
{
    Watch watch(trace::Window);
    HWND h = Make();
    RECT rc;
    ASSERT_TRUE(GetWindowRect(h, &rc));
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, kWidth);
    EXPECT_EQ(rc.bottom, kHeight);
    json created = watch.Of("CreateWindowEx").at(0);
    EXPECT_EQ(created["exstyle"], WS_EX_TOPMOST);
    EXPECT_EQ(created["style"], WS_POPUP | WS_VISIBLE);
    json registered = watch.Of("RegisterClass").at(0);
    EXPECT_EQ(registered["style"], 0x080B);
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(GetModuleHandle(nullptr), registered["class"].get<std::string>().c_str(), &wc));
    EXPECT_EQ(wc.hCursor, LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(131)));
    EXPECT_NE(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.hIcon, nullptr);
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_FALSE(headless::CursorVisible());
    SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_FALSE(headless::CursorVisible());
    Destroy(h);
}

// The distance is measured from the first position, never from the last
// movement; deactivation counts as a movement, activation does not.
TEST_F(SaverWndTest, MovementsAndDeactivation)
{
    struct Row {
        const char* what;
        bool recorded;
        int dx, dy;  // where the cursor is, from the centre
        UINT msg;
        WPARAM wParam;
        bool ends;
    };
    const Row rows[] = {
        {"a movement of 4", true, 4, 0, WM_MOUSEMOVE, 0, true},
        {"2 right and 2 up", true, 2, -2, WM_MOUSEMOVE, 0, true},
        {"3 in all", true, -2, 1, WM_MOUSEMOVE, 0, false},
        {"the first movement only records, however far", false, 150, 100, WM_MOUSEMOVE, 0, false},
        {"deactivated 4 away", true, 0, 4, WM_ACTIVATE, WA_INACTIVE, true},
        {"deactivated 3 away", true, 3, 0, WM_ACTIVATE, WA_INACTIVE, false},
        {"the application deactivated 2 + 2 away", true, -2, -2, WM_ACTIVATEAPP, 0, true},
        {"activated 4 away", true, 4, 0, WM_ACTIVATE, WA_ACTIVE, false},
        {"clicked active 4 away", true, 4, 0, WM_ACTIVATE, WA_CLICKACTIVE, false},
        {"the application activated 4 away", true, 4, 0, WM_ACTIVATEAPP, 1, false},
        {"deactivated with no position yet: it records", false, 100, 100, WM_ACTIVATE, WA_INACTIVE, false},
    };
    for (const Row& r : rows) {
        FreshProgram(kWidth, kHeight);
        CountingWnd::deleted = 0;
        HWND h = Make(r.recorded);
        SetCursorPos(kWidth / 2 + r.dx, kHeight / 2 + r.dy);
        Drop();
        SendMessage(h, r.msg, r.wParam, 0);
        EXPECT_EQ(ClosePosted(h), r.ends) << r.what;
        EXPECT_EQ(CountingWnd::stops, r.ends ? 1 : 0) << r.what;
        if (!r.recorded) {
            EXPECT_EQ(CSaverWnd::s_bFirstPosition, TRUE) << r.what;
            EXPECT_EQ(CSaverWnd::s_ptFirst.x, kWidth / 2 + r.dx) << r.what;
            EXPECT_EQ(CSaverWnd::s_ptFirst.y, kHeight / 2 + r.dy) << r.what;
        }
        Destroy(h);
    }
}

TEST_F(SaverWndTest, KeysEndTheSaverButTheirReleaseDoesNot)
{
    struct Row {
        UINT msg;
        WPARAM key;
        bool ends;
    };
    const Row rows[] = {
        {WM_KEYDOWN, 'A', true},          {WM_KEYDOWN, VK_SHIFT, true}, {WM_SYSKEYDOWN, VK_MENU, true},
        {WM_SYSKEYDOWN, VK_F10, true},    {WM_KEYUP, 'A', false},       {WM_SYSKEYUP, VK_MENU, false},
        {WM_CHAR, 'a', false},
    };
    for (const Row& r : rows) {
        FreshProgram(kWidth, kHeight);
        CountingWnd::deleted = 0;
        HWND h = Make();
        SendMessage(h, r.msg, r.key, 0);
        EXPECT_EQ(ClosePosted(h), r.ends) << user::MessageName(r.msg) << " " << r.key;
        Destroy(h);
    }
}

// A button nudges the cursor one pixel up and to the right, or up and to
// the left where it can move neither right nor down; then the saver ends.
TEST_F(SaverWndTest, ButtonsNudgeTheCursorAndEndTheSaver)
{
    struct Row {
        UINT msg;
        int x, y;        // the cursor before
        int toX, toY;    // and after
    };
    const int r = kWidth - 1, b = kHeight - 1;
    const Row rows[] = {
        {WM_LBUTTONDOWN, 320, 240, 321, 239},
        {WM_RBUTTONDOWN, 320, 240, 321, 239},
        {WM_MBUTTONDOWN, 320, 240, 321, 239},
        {WM_LBUTTONDOWN, r, 240, r, 239},   // at the right edge it cannot go right
        {WM_LBUTTONDOWN, 320, b, 321, b - 1},
        {WM_LBUTTONDOWN, r, b, r - 1, b - 1},  // the corner: up and to the left
        {WM_RBUTTONDOWN, 0, 0, 1, 0},
        {WM_MBUTTONDOWN, r, 0, r, 0},
        {WM_LBUTTONDBLCLK, 320, 240, 320, 240},  // not a button press the saver looks at
        {WM_LBUTTONUP, 320, 240, 320, 240},
    };
    for (const Row& row : rows) {
        FreshProgram(kWidth, kHeight);
        CountingWnd::deleted = 0;
        HWND h = Make();
        SetCursorPos(row.x, row.y);
        Drop();
        SendMessage(h, row.msg, 0, 0);
        std::string what = user::MessageName(row.msg) + " at " + std::to_string(row.x) + "," + std::to_string(row.y);
        EXPECT_EQ(headless::CursorX(), row.toX) << what;
        EXPECT_EQ(headless::CursorY(), row.toY) << what;
        bool press = row.msg == WM_LBUTTONDOWN || row.msg == WM_RBUTTONDOWN || row.msg == WM_MBUTTONDOWN;
        EXPECT_EQ(ClosePosted(h), press) << what;
        Destroy(h);
    }
}

TEST_F(SaverWndTest, SystemCommandsThatWouldEndOrRestartItAreSwallowed)
{
    HWND h = Make();
    for (WPARAM cmd : {SC_SCREENSAVE, SC_CLOSE}) {
        EXPECT_EQ(SendMessage(h, WM_SYSCOMMAND, cmd, 0), 0);
        Pump();
        EXPECT_TRUE(IsWindow(h)) << cmd;
    }
    // Alt+F4 asks for SC_CLOSE too; the key itself ends the saver.
    SendMessage(h, WM_SYSKEYDOWN, VK_F4, 1 << 29);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(ClosePosted(h));
    Destroy(h);
}

TEST_F(SaverWndTest, ItRefusesToBeDrawnInactive)
{
    HWND h = Make();
    EXPECT_EQ(SendMessage(h, WM_NCACTIVATE, FALSE, 0), 0);
    EXPECT_NE(SendMessage(h, WM_NCACTIVATE, TRUE, 0), 0);
    Destroy(h);
}

// A request to end stops the window and posts WM_CLOSE; input before the
// window is gone asks again, harmlessly. The window's destruction stops it once more
// and posts the quit message with code 0; then the object deletes itself.
TEST_F(SaverWndTest, TheEndStopsTwiceQuitsWithZeroAndDeletesTheObject)
{
    HWND h = Make();
    SendMessage(h, WM_KEYDOWN, 'A', 0);
    SendMessage(h, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(CountingWnd::stops, 2);
    MSG m;
    int closes = 0;
    bool quit = false;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(m.wParam, 0u);
            break;
        }
        closes += m.message == WM_CLOSE;
        DispatchMessage(&m);
    }
    EXPECT_EQ(closes, 1) << "the second WM_CLOSE goes with the window";
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CountingWnd::stops, 3);
    EXPECT_EQ(CountingWnd::deleted, 1);
}

}  // namespace
}  // namespace vistrane_test
