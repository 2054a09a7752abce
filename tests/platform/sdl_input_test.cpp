// The SDL backend's pointer without a global position (Wayland): which
// positions in its windows' events tell where the pointer is, and which
// make a movement. The program's screen is 1280 × 800 and a cover lies at
// 1280, 0; the compositors' behaviour in the rows was seen on mutter 43
// (a wrong position at entry), cage 0.1.4 (every window at 0, 0) and sway
// (right positions).
#include "platform/backend/sdl/input.h"
#include "tests/platform/layer_fixture.h"

#include <string>

namespace vistrane_test {
namespace {

constexpr uint32_t kProgram = 1, kCover = 2;
constexpr int kCoverX = 1280;

struct Step {
    enum Kind { Enter, Leave, Motion, Button, Batch, Warp } kind;
    uint32_t window = 0;
    int x = 0, y = 0;  // in the window (Warp: the program's coordinates)
    // After it: whether the pointer is known and where the program sees it.
    bool known = false;
    int wantX = 0, wantY = 0;
};

struct Row {
    const char* what;
    std::vector<Step> steps;
};

class SdlInputTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        headless::SetScreenSize(1280, 800);
        headless::SetOtherMonitors({{1280, 0, 2304, 768}});
        m_layout.w = 1280;
        m_layout.h = 800;
        m_layout.others = {{1280, 0, 2304, 768}};
    }

    void Play(const Row& row, int number)
    {
        sdl::X11Desktop desktop;  // not open: no global pointer
        sdl::Input input(m_layout, desktop);
        input.Start(true, false);
        for (size_t i = 0; i < row.steps.size(); i++) {
            const Step& s = row.steps[i];
            int ox = s.window == kCover ? kCoverX : 0;
            SDL_Event e{};
            switch (s.kind) {
            case Step::Enter:
            case Step::Leave:
                e.window.type = SDL_WINDOWEVENT;
                e.window.event = s.kind == Step::Enter ? SDL_WINDOWEVENT_ENTER : SDL_WINDOWEVENT_LEAVE;
                e.window.windowID = s.window;
                input.WindowEvent(e.window);
                break;
            case Step::Motion:
                e.motion.type = SDL_MOUSEMOTION;
                e.motion.windowID = s.window;
                e.motion.x = s.x;
                e.motion.y = s.y;
                input.Take(e, true, ox, 0);
                break;
            case Step::Button:
                e.button.type = SDL_MOUSEBUTTONDOWN;
                e.button.windowID = s.window;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = s.x;
                e.button.y = s.y;
                input.Take(e, true, ox, 0);
                break;
            case Step::Batch: input.AfterEvents(); break;
            case Step::Warp: input.Warp(s.x, s.y); break;
            }
            std::string where = "row " + std::to_string(number) + " (" + row.what + "), step " + std::to_string(i);
            ASSERT_EQ(input.Known(), s.known) << where;
            if (!s.known) continue;
            int x = 0, y = 0;
            input.Position(x, y);
            EXPECT_EQ(x, s.wantX) << where;
            EXPECT_EQ(y, s.wantY) << where;
        }
    }

    sdl::Layout m_layout;
};

TEST_F(SdlInputTest, OnlyRealMotionInOneWindowMovesThePointer)
{
    using S = Step;
    const Row rows[] = {
        {"an entry's position, then a nudge of one pixel (mutter: real 20, 20 entered as 7, 12)",
         {{S::Enter, kProgram}, {S::Motion, kProgram, 7, 12}, {S::Batch}, {S::Motion, kProgram, 21, 20, true, 21, 20},
          {S::Motion, kProgram, 23, 21, true, 23, 21}}},
        {"a right entry is no position either (sway, kwin)",
         {{S::Enter, kProgram}, {S::Motion, kProgram, 20, 20}, {S::Motion, kProgram, 21, 20, true, 21, 20}}},
        {"an entry whose motion SDL dropped: the next batch's motion is real",
         {{S::Enter, kProgram}, {S::Batch}, {S::Motion, kProgram, 21, 20, true, 21, 20}}},
        {"every window at 0, 0 (cage): entries into both, then a nudge in the top one",
         {{S::Enter, kProgram}, {S::Motion, kProgram, 20, 20}, {S::Leave, kProgram}, {S::Enter, kCover}, {S::Motion, kCover, 20, 20},
          {S::Batch}, {S::Motion, kCover, 21, 20, true, 1301, 20}, {S::Motion, kCover, 22, 21, true, 1302, 21}}},
        {"into another window: its first motion keeps the position, the next ones move it",
         {{S::Motion, kProgram, 1278, 300, true, 1278, 300}, {S::Leave, kProgram, 0, 0, true, 1278, 300},
          {S::Enter, kCover, 0, 0, true, 1278, 300}, {S::Motion, kCover, 1, 300, true, 1278, 300}, {S::Batch, 0, 0, 0, true, 1278, 300},
          {S::Motion, kCover, 3, 300, true, 1278, 300}, {S::Motion, kCover, 5, 301, true, 1280, 301}}},
        {"a warp: the position is the warp's until a motion moves it from there",
         {{S::Motion, kProgram, 21, 20, true, 21, 20}, {S::Warp, 0, 22, 19, true, 22, 19}, {S::Motion, kProgram, 21, 20, true, 22, 19},
          {S::Motion, kProgram, 23, 20, true, 24, 19}}},
        {"a button in a window just entered leaves the position where it was",
         {{S::Motion, kProgram, 600, 400, true, 600, 400}, {S::Leave, kProgram, 0, 0, true, 600, 400},
          {S::Enter, kCover, 0, 0, true, 600, 400}, {S::Batch, 0, 0, 0, true, 600, 400}, {S::Button, kCover, 50, 50, true, 600, 400}}},
        {"a button before any motion tells where the pointer is",
         {{S::Enter, kProgram}, {S::Motion, kProgram, 30, 40}, {S::Batch}, {S::Button, kProgram, 31, 40, true, 31, 40}}},
    };
    for (size_t i = 0; i < std::size(rows); i++) Play(rows[i], static_cast<int>(i));
}

// Where the pointer came in is unknown, but that it is over the saver is
// not: the window sets the cursor there (and hides it), with no movement.
TEST_F(SdlInputTest, AnEntryMakesSetCursorAlone)
{
    sdl::X11Desktop desktop;
    sdl::Input input(m_layout, desktop);
    input.Start(true, false);
    HWND h = MakePopup();
    SDL_Event e{};
    e.window.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_ENTER;
    e.window.windowID = kProgram;
    input.WindowEvent(e.window);
    e = {};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.windowID = kProgram;
    e.motion.x = 7;
    e.motion.y = 12;
    input.Take(e, true, 0, 0);
    input.AfterEvents();
    Pump();
    ASSERT_EQ(Log().size(), 1u) << Describe(Log());
    EXPECT_EQ(Log()[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ExpectSequence({W(WM_SETCURSOR, reinterpret_cast<WPARAM>(h))}, "an entry and its position");
}

// The keyboard moves from a cover to the program's window in two batches
// (the focus seems lost in between), and a key comes with its arrival, as
// on mutter at the saver's start: the key is the program's, after the
// focus comes back.
TEST_F(SdlInputTest, AKeyThatComesWithTheFocusIsNotLost)
{
    sdl::X11Desktop desktop;
    sdl::Input input(m_layout, desktop);
    input.Start(true, false);
    HWND h = MakePopup();
    auto focus = [&](uint32_t window) {
        SDL_Event e{};
        e.window.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        e.window.windowID = window;
        input.WindowEvent(e.window);
    };
    // SDL's keyboard focus is nobody's here (no video): the batch's end
    // finds the focus gone.
    focus(kCover);
    input.AfterEvents();
    Pump();
    ASSERT_EQ(GetFocus(), nullptr);
    focus(kProgram);
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.windowID = kProgram;
    e.key.keysym.sym = SDLK_a;
    input.Take(e, true, 0, 0);
    Pump();
    bool keyDown = false;
    for (const Received& r : Log()) keyDown = keyDown || (r.hwnd == h && r.msg == WM_KEYDOWN && r.wParam == 'A');
    EXPECT_TRUE(keyDown) << Describe(Log());
}

}  // namespace
}  // namespace vistrane_test
