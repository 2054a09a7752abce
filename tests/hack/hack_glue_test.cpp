// vistrane-hack's glue on the headless backend, with the program itself:
// the sprite's range follows the screen's size, and the frames per second
// show in the lower left corner.
#include "tests/support/saver_fixture.h"
#include "tools/common/dot_font.h"
#include "tools/vistrane-hack/hack_glue.h"

namespace vistrane_test {
namespace {

class HackGlueTest : public SaverTest {
protected:
    void TearDown() override
    {
        hack::RemoveHackGlue();
        SaverTest::TearDown();
    }

    struct Pos {
        uint32_t t;
        int x, y;
    };
    static std::vector<Pos> Positions(const Watch& w)
    {
        std::vector<Pos> out;
        for (const json& e : w.Of("Step")) out.push_back({e["t"].get<uint32_t>(), e["pos"][0].get<int>(), e["pos"][1].get<int>()});
        return out;
    }
};

// The range is worked out as StartSaver does; the position is kept inside
// it in the order of the motion's edges, and a sprite larger than the
// screen ends at the negative largest position, drawn nowhere.
TEST_F(HackGlueTest, FitSpriteToScreen)
{
    struct Row {
        double x, y;
        int cx, cy;
        int maxX, maxY;
        int posX, posY;
    };
    const Row rows[] = {
        /* 0 */ {100.5, 50.9, 640, 480, 560, 432, 100, 50},
        /* 1 */ {500.0, 400.0, 200, 150, 120, 102, 120, 102},
        /* 2 */ {500.0, 20.0, 200, 150, 120, 102, 120, 20},
        /* 3 */ {10.0, 10.0, 60, 40, -20, -8, -20, -8},
        /* 4 */ {10.0, 10.0, 80, 48, 0, 0, 0, 0},
    };
    theApp.m_filmInfo.cxDisplay = 80;
    theApp.m_filmInfo.cyDisplay = 48;
    for (size_t i = 0; i < std::size(rows); i++) {
        CSpriteWnd wnd;
        wnd.m_dX = rows[i].x;
        wnd.m_dY = rows[i].y;
        wnd.m_ptPrev = POINT{1, 1};
        hack::FitSpriteToScreen(wnd, rows[i].cx, rows[i].cy);
        EXPECT_EQ(wnd.m_nMaxX, rows[i].maxX) << "row " << i;
        EXPECT_EQ(wnd.m_nMaxY, rows[i].maxY) << "row " << i;
        EXPECT_EQ(wnd.m_ptPos.x, rows[i].posX) << "row " << i;
        EXPECT_EQ(wnd.m_ptPos.y, rows[i].posY) << "row " << i;
        EXPECT_EQ(wnd.m_ptPrev.x, wnd.m_ptPos.x) << "row " << i << ": nothing left to erase";
        EXPECT_EQ(wnd.m_ptPrev.y, wnd.m_ptPos.y) << "row " << i;
    }
}

// The saver with the built-in film (96 x 64) bouncing on a 640 x 480 screen
// that becomes 200 x 150, then 1024 x 768: after each change every position
// lies in the new range, the sprite reaches beyond the old one once there
// is room, and the screen shows the sprite and nothing else.
TEST_F(HackGlueTest, TheSpritesRangeFollowsTheScreen)
{
    Settings("[Config]\nBouncing=1\n");
    hack::InstallHackGlue(false);
    Watch w(trace::Motion | trace::Msg);
    headless::ResizeScreen(1000, 200, 150);
    headless::ResizeScreen(4000, 1024, 768);
    headless::EndAt(20000);
    ASSERT_EQ(Run({"/s"}), 0);

    std::vector<Pos> pos = Positions(w);
    ASSERT_GT(pos.size(), 140u) << "a tick every 125 ms for 20 s";
    bool beyondOld = false;
    for (const Pos& p : pos) {
        if (p.t >= 1000 && p.t < 4000) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 104 && p.y >= 0 && p.y <= 86) << p.t << ": " << p.x << " " << p.y;
        } else if (p.t >= 4000) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 928 && p.y >= 0 && p.y <= 704) << p.t << ": " << p.x << " " << p.y;
            beyondOld = beyondOld || p.x > 104 || p.y > 86;
        }
    }
    EXPECT_TRUE(beyondOld);
    size_t changes = 0;
    for (const json& e : w.Of("SendMessage"))
        if (e["msg"] == "WM_DISPLAYCHANGE") changes++;
    EXPECT_EQ(changes, 2u);

    // What is not black lies in the last sprite's rectangle.
    int width = 0, height = 0;
    const uint32_t* drawn = headless::DrawnPixels(&width, &height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    const Pos& last = pos.back();
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (drawn[static_cast<size_t>(y) * width + x] != 0) {
                ASSERT_TRUE(x >= last.x && x < last.x + 96 && y >= last.y && y < last.y + 64) << x << " " << y;
            }
}

// Shrinking the screen below the sprite's size: nothing is drawn, nothing
// breaks, and growing it again brings the sprite back.
TEST_F(HackGlueTest, AScreenSmallerThanTheSprite)
{
    hack::InstallHackGlue(false);
    Watch w(trace::Motion | trace::Gdi);
    headless::ResizeScreen(1000, 60, 40);
    headless::ResizeScreen(2000, 300, 200);
    headless::EndAt(3000);
    ASSERT_EQ(Run({"/s"}), 0);
    for (const Pos& p : Positions(w)) {
        if (p.t >= 1000 && p.t < 2000) {
            EXPECT_TRUE(p.x == -36 && p.y == -24) << p.t << ": " << p.x << " " << p.y;
        } else if (p.t >= 2000) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 204 && p.y >= 0 && p.y <= 136) << p.t;
        }
    }
    size_t drawnWhileSmall = 0, drawnAfter = 0;
    for (const json& e : w.Of("StretchDIBits")) {
        uint32_t t = e["t"].get<uint32_t>();
        if (t >= 1000 && t < 2000) drawnWhileSmall++;
        if (t >= 2000) drawnAfter++;
    }
    EXPECT_EQ(drawnWhileSmall, 0u);
    EXPECT_GT(drawnAfter, 5u);
}

TEST(FpsCounter, CountsEachWholeSecond)
{
    struct Row {
        std::vector<uint32_t> ticks;
        int tenths;  // -1: no value yet
    };
    std::vector<uint32_t> tenPerSecond;
    for (uint32_t t = 0; t <= 1000; t += 100) tenPerSecond.push_back(t);
    const Row rows[] = {
        /* 0 */ {{}, -1},
        /* 1 */ {{0, 100, 999}, -1},
        /* 2 */ {tenPerSecond, 100},
        /* 3 */ {{0, 400, 1200}, 17},
        /* 4 */ {{5000, 5500, 6000, 6010, 7100}, 18},  // the second second: 2 ticks in 1100 ms
        /* 5 */ {{4294967000u, 4294967200u, 704}, 20},  // across the wrap of the tick count
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        hack::FpsCounter c;
        for (uint32_t t : rows[i].ticks) c.Tick(t);
        EXPECT_EQ(c.HasValue() ? c.Tenths() : -1, rows[i].tenths) << "row " << i;
    }
    EXPECT_EQ(hack::FpsText(100), "10.0 FPS");
    EXPECT_EQ(hack::FpsText(167), "16.7 FPS");
    EXPECT_EQ(hack::FpsText(5), "0.5 FPS");
    EXPECT_EQ(hack::FpsText(123456), "999.9 FPS");
}

// A pixel of what the run drew (kept after it ended).
uint32_t Drawn(int x, int y)
{
    int width = 0, height = 0;
    const uint32_t* drawn = headless::DrawnPixels(&width, &height);
    return x >= 0 && y >= 0 && x < width && y < height ? drawn[static_cast<size_t>(y) * width + x] : 0xBAD;
}

// The text as the corner shows it: each character cell read back dot by
// dot and matched against the font.
std::string ReadCorner(int cyScreen)
{
    RECT box = hack::FpsBox(cyScreen);
    int dot = (box.bottom - box.top) / (dot_font::kGlyphHeight + 2);
    std::string text;
    const char* chars = "0123456789. FPS";
    for (int x = box.left + dot; x + dot_font::kGlyphWidth * dot <= box.right; x += dot_font::kAdvance * dot) {
        char found = '?';
        for (const char* c = chars; *c; c++) {
            const uint8_t* glyph = dot_font::Glyph(*c);
            bool same = true;
            for (int row = 0; row < dot_font::kGlyphHeight && same; row++)
                for (int col = 0; col < dot_font::kGlyphWidth && same; col++) {
                    uint32_t px = Drawn(x + col * dot + dot / 2, box.top + dot + row * dot + dot / 2);
                    same = (px == 0xFFFFFF) == dot_font::Dot(glyph, col, row) && (px == 0xFFFFFF || px == 0);
                }
            if (same) {
                found = *c;
                break;
            }
        }
        text += found;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The built-in film runs at 8 frames a second: after the first second the
// corner reads "8.0 FPS"; before it, the corner is black.
TEST_F(HackGlueTest, FramesPerSecondInTheCorner)
{
    const int rows[] = {480, 150};  // dots of 3 pixels, and of 1
    for (int cy : rows) {
        FreshProgram(640, cy);
        hack::InstallHackGlue(true);
        headless::EndAt(900);
        ASSERT_EQ(Run({"/s"}), 0);
        RECT box = hack::FpsBox(cy);
        for (int y = box.top; y < box.bottom; y++)
            for (int x = box.left; x < box.right; x++) ASSERT_EQ(Drawn(x, y), 0u) << cy << ": " << x << " " << y;

        FreshProgram(640, cy);
        hack::InstallHackGlue(true);
        headless::EndAt(2550);
        ASSERT_EQ(Run({"/s"}), 0);
        EXPECT_EQ(ReadCorner(cy), "8.0 FPS") << "a screen " << cy << " high";
    }
}

// --speed divides the film's frame period for the run: with the built-in
// film (125 ms a frame) the ticks come every 125 / speed ms of virtual
// time; in fast mode, where no timer runs, the speed changes nothing.
TEST_F(HackGlueTest, SpeedScalesTheFramePeriod)
{
    struct Row {
        double speed;
        const char* config;
        uint32_t interval;  // ms between ticks; 0: as fast mode runs
    };
    const Row rows[] = {
        /* 0 */ {1.0, "", 125},
        /* 1 */ {2.0, "", 63},
        /* 2 */ {0.25, "", 500},
        /* 3 */ {3.0, "", 42},
        /* 4 */ {4.0, "Fast=1\n", 0},
        /* 5 */ {1.0, "Fast=1\n", 0},
    };
    std::vector<size_t> fastSteps;
    for (size_t i = 0; i < std::size(rows); i++) {
        FreshProgram(kWidth, kHeight);
        Settings(std::string("[Config]\nBouncing=1\n") + rows[i].config);
        hack::InstallHackGlue(false, rows[i].speed);
        Watch w(trace::Motion);
        headless::EndAt(3000);
        ASSERT_EQ(Run({"/s"}), 0) << "row " << i;
        std::vector<Pos> pos = Positions(w);
        ASSERT_GT(pos.size(), 4u) << "row " << i;
        if (rows[i].interval == 0) {
            fastSteps.push_back(pos.size());
            continue;
        }
        ASSERT_EQ(theApp.m_filmInfo.nPeriod, 125) << "the built-in film's period";
        for (size_t k = 2; k < pos.size(); k++)
            ASSERT_EQ(pos[k].t - pos[k - 1].t, rows[i].interval) << "row " << i << ", tick " << k;
        EXPECT_NEAR(static_cast<double>(pos.size()), 3000.0 / rows[i].interval, 2.0) << "row " << i;
    }
    ASSERT_EQ(fastSteps.size(), 2u);
    EXPECT_EQ(fastSteps[0], fastSteps[1]) << "fast mode at speed 4 and at speed 1";
}

TEST(HackGlue, ScaledPeriod)
{
    struct Row {
        unsigned period;
        double speed;
        unsigned scaled;
    };
    const Row rows[] = {
        /* 0 */ {100, 1.0, 100},     /* 1 */ {100, 2.0, 50},        /* 2 */ {100, 0.25, 400},
        /* 3 */ {100, 3.0, 33},      /* 4 */ {50, 3.0, 17},         /* 5 */ {1, 4.0, 1},
        /* 6 */ {0, 2.0, 0},         /* 7 */ {65535, 0.25, 262140}, /* 8 */ {2, 4.0, 1},
    };
    for (size_t i = 0; i < std::size(rows); i++)
        EXPECT_EQ(hack::ScaledPeriod(rows[i].period, rows[i].speed), rows[i].scaled) << "row " << i;
}

}  // namespace
}  // namespace vistrane_test
