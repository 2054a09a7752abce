// Input into messages: WM_SETCURSOR before each mouse message, key and
// system-key messages, buttons and double clicks; the cursor on the screen.
#include "tests/platform/layer_fixture.h"

namespace vistrane_test {
namespace {

using InputTest = LayerTest;

// Both entries leave checkWParam false, so ExpectSequence compares only their numbers and places,
// not the window handle that WM_SETCURSOR carries.
constexpr std::initializer_list<Expect> kMouseLead = {{WM_NCHITTEST}, {WM_SETCURSOR}};

// Mouse(WM_MOUSEMOVE) gives WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE: the lead first, since the
// tables are compared in order.
std::vector<Expect> Mouse(UINT msg)
{
    std::vector<Expect> e(kMouseLead);
    e.push_back({msg});
    return e;
}

// Takes a by value, so the append works on a copy. A click is Cat(Mouse(down), Mouse(up)), six
// entries, because the release has a lead of its own.
std::vector<Expect> Cat(std::vector<Expect> a, const std::vector<Expect>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(InputTest, EachKindOfInputInWindowsOrder)
{
    struct Row {
        const char* what;
        std::function<void()> script;
        std::vector<Expect> want;
        // Last and defaulted, so that only the rows that need CS_DBLCLKS name a style.
        UINT classStyle = 0;
    };
    // Key messages carry the virtual key, 'A' for both cases, while WM_CHAR carries the character,
    // 'a' or with Shift 'A'. F10 is a system key even without Alt. After Alt+x the release of Alt
    // is expected as WM_KEYUP, not WM_SYSKEYUP.
    const Row rows[] = {
        {"move", [] { headless::MouseMoveBy(0, 3, 0); }, Mouse(WM_MOUSEMOVE)},
        {"key", [] { headless::Key(0, "a", true); headless::Key(0, "a", false); },
         {W(WM_KEYDOWN, 'A'), W(WM_CHAR, 'a'), W(WM_KEYUP, 'A')}},
        {"Alt+x", [] { headless::Key(0, VK_MENU, true); headless::Key(0, 'X', true); headless::Key(0, 'X', false); headless::Key(0, VK_MENU, false); },
         {W(WM_SYSKEYDOWN, VK_MENU), W(WM_SYSKEYDOWN, 'X'), W(WM_SYSCHAR, 'x'), W(WM_SYSKEYUP, 'X'), W(WM_KEYUP, VK_MENU)}},
        {"F10", [] { headless::Key(0, "F10", true); headless::Key(0, "F10", false); }, {W(WM_SYSKEYDOWN, VK_F10), W(WM_SYSKEYUP, VK_F10)}},
        {"Shift+a", [] { headless::Key(0, VK_SHIFT, true); headless::Key(0, 'A', true); },
         {W(WM_KEYDOWN, VK_SHIFT), W(WM_KEYDOWN, 'A'), W(WM_CHAR, 'A')}},
        {"left click", [] { headless::MouseButton(0, headless::Button::Left, true); headless::MouseButton(0, headless::Button::Left, false); },
         Cat(Mouse(WM_LBUTTONDOWN), Mouse(WM_LBUTTONUP))},
        {"right click", [] { headless::MouseButton(0, headless::Button::Right, true); headless::MouseButton(0, headless::Button::Right, false); },
         Cat(Mouse(WM_RBUTTONDOWN), Mouse(WM_RBUTTONUP))},
        {"middle click", [] { headless::MouseButton(0, headless::Button::Middle, true); headless::MouseButton(0, headless::Button::Middle, false); },
         Cat(Mouse(WM_MBUTTONDOWN), Mouse(WM_MBUTTONUP))},
        {"two clicks, CS_DBLCLKS",
         [] {
             // The time argument is 0 for the first click and 100 for the second, near enough for
             // a double click. Only the second press changes, to WM_LBUTTONDBLCLK; its release is
             // still WM_LBUTTONUP.
             for (int i = 0; i < 2; i++) {
                 headless::MouseButton(100 * i, headless::Button::Left, true);
                 headless::MouseButton(100 * i, headless::Button::Left, false);
             }
         },
         Cat(Cat(Mouse(WM_LBUTTONDOWN), Mouse(WM_LBUTTONUP)), Cat(Mouse(WM_LBUTTONDBLCLK), Mouse(WM_LBUTTONUP))), CS_DBLCLKS},
        {"two clicks, no CS_DBLCLKS",
         [] {
             // The same script as in the row above, so the class style alone accounts for the
             // second plain WM_LBUTTONDOWN.
             for (int i = 0; i < 2; i++) {
                 headless::MouseButton(100 * i, headless::Button::Left, true);
                 headless::MouseButton(100 * i, headless::Button::Left, false);
             }
         },
         Cat(Cat(Mouse(WM_LBUTTONDOWN), Mouse(WM_LBUTTONUP)), Cat(Mouse(WM_LBUTTONDOWN), Mouse(WM_LBUTTONUP)))},
        {"two clicks too far apart in time",
         [] {
             // This row has CS_DBLCLKS, so only the gap of 600 can keep the second press from
             // being a double click; the Windows default limit is 500 ms.
             headless::MouseButton(0, headless::Button::Left, true);
             headless::MouseButton(600, headless::Button::Left, true);
         },
         Cat(Mouse(WM_LBUTTONDOWN), Mouse(WM_LBUTTONDOWN)), CS_DBLCLKS},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        // SetUp runs once per test, not per row, so each row needs its own reset.
        Fresh();
        // MakePopup pumps and clears the log, so it must come before the script: the messages of
        // the window's creation then stay out of the comparison.
        HWND h = MakePopup(rows[i].classStyle);
        rows[i].script();
        headless::EndAt(2000);
        MSG m;
        // GetMessage waits, unlike the PeekMessage in Pump, so input scripted for a later time
        // still arrives. WM_CLOSE ends the loop before it is dispatched: it is not recorded, and
        // DefWindowProc does not destroy the window, which IsWindow checks below.
        while (GetMessage(&m, nullptr, 0, 0) && m.message != WM_CLOSE) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        ExpectSequence(rows[i].want, "row " + std::to_string(i) + " " + rows[i].what);
        EXPECT_TRUE(IsWindow(h));
    }
}

TEST_F(InputTest, KeyMessageParameters)
{
    MakePopup();
    headless::Key(0, VK_MENU, true);
    headless::Key(0, 'Q', true);
    headless::Key(0, 'Q', false);
    headless::Key(0, VK_MENU, false);
    headless::Key(0, VK_F10, true);
    // Five key events make six messages, since TranslateMessage adds WM_SYSCHAR for Alt+Q.
    Pump();
    struct Row {
        UINT msg;
        DWORD lParamHigh;  // bits 29 (Alt), 30 (was down), 31 (going up)
    };
    // In the high word bit 29 is 0x2000, bit 30 0x4000 and bit 31 0x8000. Q going up under Alt has
    // all three, 0xE000; Alt's own release lacks the Alt bit, 0xC000; F10 without Alt has none.
    const Row rows[] = {{WM_SYSKEYDOWN, 0x2000}, {WM_SYSKEYDOWN, 0x2000}, {WM_SYSCHAR, 0x2000}, {WM_SYSKEYUP, 0xE000},
                        {WM_KEYUP, 0xC000},      {WM_SYSKEYDOWN, 0x0000}};
    // Stops the test on a wrong count, so that Log()[i] below stays in range.
    ASSERT_EQ(Log().size(), std::size(rows)) << Describe(Log());
    for (size_t i = 0; i < std::size(rows); i++) {
        EXPECT_EQ(Log()[i].msg, rows[i].msg) << "row " << i;
        // The mask drops the scan code and the extended-key bit, which this table does not cover.
        EXPECT_EQ(HIWORD(static_cast<DWORD>(Log()[i].lParam)) & 0xE000, rows[i].lParamHigh) << "row " << i;
        EXPECT_EQ(LOWORD(static_cast<DWORD>(Log()[i].lParam)), 1) << "row " << i << ": repeat count";
    }
}

TEST_F(InputTest, MouseMessagesCarryClientCoordinatesAndButtons)
{
    HWND h = CreateWindowEx(0, RecordingClass(), "", WS_POPUP | WS_VISIBLE, 100, 50, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // The window's corner is at (100, 50), so screen (130, 70) is client (30, 20).
    headless::MouseMoveTo(0, 130, 70);
    headless::MouseButton(0, headless::Button::Right, true);
    headless::MouseMoveTo(0, 10, 10);  // off the window: nobody gets it
    Pump();
    std::vector<Received> mouse;
    // This window is not made by MakePopup, so the log still holds its creation messages. The
    // range also leaves out WM_NCHITTEST and WM_SETCURSOR.
    for (const auto& r : Log())
        if (r.msg >= WM_MOUSEFIRST && r.msg <= WM_MOUSELAST) mouse.push_back(r);
    // The move that the window's appearing made and the scripted one
    // coalesce; then the button.
    ASSERT_EQ(mouse.size(), 2u) << Describe(Log());
    EXPECT_EQ(mouse[0].lParam, MAKELPARAM(30, 20));
    EXPECT_EQ(mouse[1].msg, WM_RBUTTONDOWN);
    // The button state includes the button just pressed, and equality rules out other buttons and
    // keys.
    EXPECT_EQ(mouse[1].wParam, MK_RBUTTON);
    for (const auto& r : Log())
        if (r.msg == WM_SETCURSOR) {
            EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(h));
        }
}

// Windows keeps one WM_MOUSEMOVE for moves not yet retrieved: the last.
TEST_F(InputTest, MovesCoalesceAndAMoveToTheSamePlaceMakesNothing)
{
    MakePopup();
    headless::MouseMoveTo(0, 10, 10);
    headless::MouseMoveTo(0, 20, 30);
    headless::MouseMoveTo(0, 25, 35);
    Pump();
    // The table does not look at lParam; GetCursorPos below shows that the last position won.
    // ExpectSequence also clears the log, so the next check sees only the fourth move.
    ExpectSequence(Mouse(WM_MOUSEMOVE), "three moves");
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 25);
    EXPECT_EQ(p.y, 35);
    headless::MouseMoveTo(0, 25, 35);
    Pump();
    ExpectSequence({}, "a move to where the cursor is");
}

TEST_F(InputTest, CursorStartsAtTheCentreAndStopsAtTheEdges)
{
    // Starts off the screen, so a call that wrote nothing would show.
    POINT p{-1, -1};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 160);
    EXPECT_EQ(p.y, 100);
    EXPECT_FALSE(GetCursorPos(nullptr));
    struct Row {
        int x, y, wantX, wantY;
    };
    // Positions are held to 0..319 and 0..199: (400, -400) becomes (319, 0), and (320, 199)
    // becomes (319, 199).
    const Row rows[] = {{5, 6, 5, 6}, {-3, 10, 0, 10}, {320, 199, 319, 199}, {400, -400, 319, 0}, {319, 200, 319, 199}};
    MakePopup();
    for (size_t i = 0; i < std::size(rows); i++) {
        ASSERT_TRUE(SetCursorPos(rows[i].x, rows[i].y));
        GetCursorPos(&p);
        EXPECT_EQ(p.x, rows[i].wantX) << "row " << i;
        EXPECT_EQ(p.y, rows[i].wantY) << "row " << i;
        EXPECT_EQ(headless::CursorX(), rows[i].wantX) << "row " << i;
    }
    // A scripted move beyond the screen stops at the edge as well.
    headless::MouseMoveBy(0, -1000, 1000);
    Pump();
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 199);
}

TEST_F(InputTest, SetCursorPosMakesAMouseMove)
{
    MakePopup();
    // Away from the starting point (160, 100), because a move to where the cursor is makes no
    // message.
    SetCursorPos(11, 12);
    SetCursorPos(11, 12);  // the two moves coalesce in the queue
    Pump();
    ExpectSequence(Mouse(WM_MOUSEMOVE), "SetCursorPos");
}

TEST_F(InputTest, CursorShowsUnlessHiddenOrInvisible)
{
    // 32 x 32 pixels at one bit each are 128 bytes.
    static BYTE ones[128], zeros[128], dot[128];
    // In a Windows cursor an AND mask of ones with an XOR mask of zeros leaves the screen as it
    // was, so nothing shows.
    std::fill(std::begin(ones), std::end(ones), 0xFF);
    std::copy(std::begin(ones), std::end(ones), dot);
    // Clears the top bit, the leftmost pixel of the first row: AND 0 and XOR 0 make it black.
    dot[0] = 0x7F;  // one black pixel
    static const CursorResource cursors[] = {{131, nullptr, 32, 32, 0, 0, ones, zeros}, {132, "DOT", 32, 32, 0, 0, dot, zeros}};
    static const ModuleResources resources = {cursors, 2, nullptr, 0, nullptr, 0};
    const ModuleResources* old = RegisterModuleResources(&resources);

    HINSTANCE inst = GetModuleHandle(nullptr);
    HCURSOR invisible = LoadCursor(inst, MAKEINTRESOURCE(131));
    // The resource is named "DOT", so this also checks that case does not matter in names.
    HCURSOR visible = LoadCursor(inst, "dot");
    ASSERT_NE(invisible, nullptr);
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(LoadCursor(inst, MAKEINTRESOURCE(131)), invisible);
    // "#132" is the string form of the number 132.
    EXPECT_EQ(LoadCursor(inst, "#132"), visible);
    EXPECT_EQ(LoadCursor(inst, MAKEINTRESOURCE(999)), nullptr);
    // A null instance means the system's cursors, so the module's 131 is not found there.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(131)), nullptr);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);

    struct Row {
        const char* what;
        std::function<void()> act;
        bool visible;
    };
    // The rows build on one another and must keep their order. SetCursor returns the cursor before
    // it, null after the second row; ShowCursor returns a display count, which goes from 0 to -1
    // and back.
    const Row rows[] = {
        {"at start", [] {}, true},
        {"SetCursor(NULL)", [] { SetCursor(nullptr); }, false},
        {"a cursor again", [&] { EXPECT_EQ(SetCursor(visible), nullptr); }, true},
        {"ShowCursor(FALSE)", [] { EXPECT_EQ(ShowCursor(FALSE), -1); }, false},
        {"ShowCursor(TRUE)", [] { EXPECT_EQ(ShowCursor(TRUE), 0); }, true},
        {"the invisible cursor", [&] { EXPECT_EQ(SetCursor(invisible), visible); }, false},
        {"the arrow", [&] { SetCursor(arrow); }, true},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        rows[i].act();
        EXPECT_EQ(headless::CursorVisible(), rows[i].visible) << "row " << i << " " << rows[i].what;
    }

    // Over a window whose class cursor is the invisible one, the first mouse
    // message hides it, even after the program showed another.
    CreateWindowEx(WS_EX_TOPMOST, RecordingClass(0, invisible), "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr,
                   nullptr, nullptr);
    // The window appears under the cursor and so gets a mouse message; its WM_SETCURSOR reaches
    // DefWindowProc, which sets the class cursor in place of the arrow from the last row.
    Pump();
    EXPECT_FALSE(headless::CursorVisible());
    RegisterModuleResources(old);
}

}  // namespace
}  // namespace vistrane_test
