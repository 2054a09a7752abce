// The sprite window of a running saver: what StartSaver does and in which
// order, the strips EraseUncovered fills, mirrored drawing, the timer and
// palette messages, StopSaver, and a film without frames.
#include "tests/support/saver_fixture.h"

namespace vistrane_test {
namespace {

class SpriteWndTest : public SaverTest {
public:
    // A saver running with a 40 × 30 film of this many frames.
    void StartWithFilm(int frames = 3, const std::string& config = "Bouncing=1\n")
    {
        UseFilm(ColourfulFilm(40, 30, frames), config);
        ASSERT_TRUE(Start());
        ASSERT_NE(Sprite(), nullptr);
    }
    void TearDown() override
    {
        if (theApp.m_pMainWnd) Finish();
        SaverTest::TearDown();
    }
};

std::vector<std::vector<int>> FilledRects(const SaverTest::Watch& watch)
{
    std::vector<std::vector<int>> out;
    for (const auto& e : watch.Of("FillRect")) {
        EXPECT_EQ(e["color"], "#000000");
        out.push_back(e["rect"].get<std::vector<int>>());
    }
    return out;
}

// The palette goes into the screen's context before the window exists; the
// screen is filled one pixel beyond its edges, then the timer starts and the
// first frame is drawn.
TEST_F(SpriteWndTest, StartSaverTakesTheScreenMakesTheWindowPaintsAndDraws)
{
    UseFilm(ColourfulFilm(40, 30, 3), "Bouncing=1\n");
    Watch watch(trace::Gdi | trace::Window | trace::Timer | trace::Motion | trace::Film);
    ASSERT_TRUE(Start());
    const char* const wanted[] = {"GetDC", "SelectPalette", "RealizePalette", "CreateWindowEx", "FillRect", "SetTimer",
                                  "Step", "GetFrame", "StretchDIBits"};
    std::vector<std::string> got;
    for (const auto& e : watch.Events()) {
        std::string fn = e["fn"];
        if (std::find(std::begin(wanted), std::end(wanted), fn) == std::end(wanted)) continue;
        if (fn == "GetDC" && !e["hwnd"].is_null()) continue;  // the layer's own, for WM_ERASEBKGND
        if (got.empty() || got.back() != fn) got.push_back(fn);
    }
    // Being activated, the new window is asked for its palette, and realises
    // it again.
    EXPECT_EQ(got, (std::vector<std::string>{"GetDC", "SelectPalette", "RealizePalette", "CreateWindowEx", "SelectPalette",
                                             "RealizePalette", "FillRect", "SetTimer", "Step", "GetFrame", "SelectPalette",
                                             "RealizePalette", "StretchDIBits", "FillRect"}));
    std::vector<std::vector<int>> fills = FilledRects(watch);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0], (std::vector<int>{0, 0, kWidth + 1, kHeight + 1}));
    json palette = watch.Of("SelectPalette")[0];
    EXPECT_EQ(palette["background"], false);
    EXPECT_EQ(watch.Count("CreateSolidBrush"), watch.Count("DeleteObject")) << "every brush is deleted";
    EXPECT_EQ(Sprite()->m_nTimer, 42);
    EXPECT_NE(Sprite()->m_hScreenDC, nullptr);
    EXPECT_EQ(Sprite()->m_dc.m_hDC, Sprite()->m_hScreenDC);
}

TEST_F(SpriteWndTest, EraseFillsTheUncoveredStrips)
{
    struct Row {
        const char* what;
        POINT prev, pos;
        std::vector<std::vector<int>> rects;
    };
    const Row rows[] = {
        {"right", {100, 100}, {108, 100}, {{100, 100, 108, 130}}},
        {"left", {100, 100}, {92, 100}, {{132, 100, 140, 130}}},
        {"down", {100, 100}, {100, 108}, {{100, 100, 140, 108}}},
        {"up", {100, 100}, {100, 92}, {{100, 122, 140, 130}}},
        {"diagonal +6, +5: 6 columns on the left, 5 rows on top", {100, 100}, {106, 105}, {{100, 100, 106, 130}, {100, 100, 140, 105}}},
        {"diagonal -3, -2", {100, 100}, {97, 98}, {{137, 100, 140, 130}, {100, 128, 140, 130}}},
        {"no change of the integer position", {100, 100}, {100, 100}, {}},
        {"left of the screen before", {-5, 100}, {3, 100}, {}},
        {"above the screen before", {100, -20}, {108, -20}, {{100, -20, 108, 10}}},
    };
    StartWithFilm();
    for (const Row& r : rows) {
        Sprite()->m_ptPrev = r.prev;
        Sprite()->m_ptPos = r.pos;
        Watch watch(trace::Gdi);
        Sprite()->EraseUncovered();
        EXPECT_EQ(FilledRects(watch), r.rects) << r.what;
        EXPECT_EQ(watch.Count("CreateSolidBrush"), watch.Count("DeleteObject")) << r.what;
    }
}

// The bounding box of what is not black.
struct Box {
    int left, top, right, bottom;
};
Box NonBlack()
{
    int w = 0, h = 0;
    const uint32_t* p = headless::DrawnPixels(&w, &h);
    Box b{w, h, 0, 0};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]) {
                b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
            }
    return b;
}
uint32_t DrawnPixel(int x, int y)
{
    int w = 0, h = 0;
    const uint32_t* p = headless::DrawnPixels(&w, &h);
    return p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

// Mirrored, the frame is drawn leftwards from its right-hand column and
// covers exactly the rectangle the unmirrored frame covers.
TEST_F(SpriteWndTest, AMirroredFrameCoversTheSameRectangle)
{
    StartWithFilm(1, "Bouncing=1\nAutoReverse=1\n");
    CSpriteWnd* s = Sprite();
    std::vector<uint32_t> unmirrored;
    for (int16_t heading : {0, 180}) {
        s->m_nHeading = heading;
        Watch watch(trace::Gdi);
        s->Animate();
        ASSERT_EQ(s->m_bMirror, heading == 180);
        int x = s->m_ptPos.x, y = s->m_ptPos.y;
        json draw = watch.Of("StretchDIBits").at(0);
        EXPECT_EQ(draw["x"], heading == 180 ? x + 39 : x);
        EXPECT_EQ(draw["w"], heading == 180 ? -40 : 40);
        Box b = NonBlack();
        EXPECT_EQ(b.left, x) << "heading " << heading;
        EXPECT_EQ(b.right, x + 40) << "heading " << heading;
        EXPECT_EQ(b.top, y) << "heading " << heading;
        EXPECT_EQ(b.bottom, y + 30) << "heading " << heading;
        std::vector<uint32_t> row;
        for (int i = 0; i < 40; i++) row.push_back(DrawnPixel(x + i, y + 7));
        if (heading == 0) {
            unmirrored = row;
        } else {
            std::reverse(row.begin(), row.end());
            EXPECT_EQ(row, unmirrored) << "left and right swapped";
        }
    }
}

TEST_F(SpriteWndTest, EveryTimerMessageIsOneTick)
{
    StartWithFilm();
    HWND h = Sprite()->m_hWnd;
    for (WPARAM id : {WPARAM{42}, WPARAM{7}, WPARAM{0}}) {
        Watch watch(trace::Motion);
        EXPECT_EQ(SendMessage(h, WM_TIMER, id, 0), 0);
        EXPECT_EQ(watch.Count("Step"), 1u) << "timer " << id;
    }
}

// The palette is realised again on WM_QUERYNEWPALETTE and when another
// window changed the palette, only while the screen is held and a film is
// loaded.
TEST_F(SpriteWndTest, PaletteMessages)
{
    StartWithFilm();
    HWND h = Sprite()->m_hWnd;
    HWND other = reinterpret_cast<HWND>(uintptr_t{0x4711});
    struct Row {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LRESULT result;
        bool realised;
    };
    const Row running[] = {
        {"asked to realise", WM_QUERYNEWPALETTE, 0, TRUE, true},
        {"changed by this window", WM_PALETTECHANGED, reinterpret_cast<WPARAM>(h), 0, false},
        {"changed by another window", WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other), 0, true},
    };
    const Row stopped[] = {
        {"asked, stopped", WM_QUERYNEWPALETTE, 0, 0, false},
        {"changed by another window, stopped", WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other), 0, false},
    };
    auto check = [&](const Row& r) {
        Watch watch(trace::Gdi);
        EXPECT_EQ(SendMessage(h, r.msg, r.wParam, 0), r.result) << r.what;
        EXPECT_EQ(watch.Count("SelectPalette"), r.realised ? 1u : 0u) << r.what;
        EXPECT_EQ(watch.Count("RealizePalette"), r.realised ? 1u : 0u) << r.what;
        if (r.realised) {
            EXPECT_EQ(watch.Of("SelectPalette")[0]["background"], false) << r.what;
        }
    };
    for (const Row& r : running) check(r);
    Sprite()->StopSaver();
    for (const Row& r : stopped) check(r);
}

TEST_F(SpriteWndTest, WithoutAFilmNothingIsRealisedOrDrawn)
{
    UseFilm({});
    Watch watch(trace::Gdi | trace::Motion | trace::Timer);
    ASSERT_TRUE(Start());
    EXPECT_EQ(watch.Count("SelectPalette"), 0u);
    EXPECT_EQ(watch.Count("SetTimer"), 1u);
    EXPECT_EQ(FilledRects(watch), (std::vector<std::vector<int>>{{0, 0, kWidth + 1, kHeight + 1}}));
    EXPECT_EQ(SendMessage(Sprite()->m_hWnd, WM_QUERYNEWPALETTE, 0, 0), 0);
    SendMessage(Sprite()->m_hWnd, WM_TIMER, 42, 0);
    EXPECT_EQ(watch.Count("Step"), 0u);
    EXPECT_EQ(watch.Count("StretchDIBits"), 0u);
}

TEST_F(SpriteWndTest, StopSaverLetsGoOnceWhenCalledTwice)
{
    StartWithFilm();
    CSpriteWnd* s = Sprite();
    Watch watch(trace::Gdi | trace::Timer);
    s->StopSaver();
    s->StopSaver();
    EXPECT_EQ(watch.Count("KillTimer"), 1u);
    EXPECT_EQ(watch.Of("KillTimer")[0]["id"], 42);
    EXPECT_EQ(watch.Count("ReleaseDC"), 1u);
    EXPECT_EQ(s->m_nTimer, 0);
    EXPECT_EQ(s->m_hScreenDC, nullptr);
    EXPECT_EQ(s->m_dc.m_hDC, nullptr);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(watch.Count("KillTimer"), 1u) << "the window's destruction stops it again, without effect";
    EXPECT_EQ(watch.Count("ReleaseDC"), 1u);
}

// A film without frames has no frame to select: the sprite moves, nothing
// is decoded or drawn. (The film loader refuses such films, so one is made
// here by telling the window the film has none.)
TEST_F(SpriteWndTest, AFilmWithoutFramesHasNothingDecoded)
{
    StartWithFilm();
    theApp.m_filmInfo.nFrames = 0;
    Watch watch(trace::Gdi | trace::Motion | trace::Film);
    for (int k = 0; k < 5; k++) Sprite()->Animate();
    EXPECT_EQ(watch.Count("Step"), 5u);
    EXPECT_EQ(watch.Count("GetFrame"), 0u);
    EXPECT_EQ(watch.Count("StretchDIBits"), 0u);
    for (const auto& e : watch.Of("Step")) EXPECT_EQ(e["frame"], 0);
}

}  // namespace
}  // namespace vistrane_test
