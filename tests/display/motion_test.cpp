// The sprite's motion: the start at the centre, the frame sequence, the
// turn rate's drift and limits, the edges and their jitter, mirroring, and
// the trace of each step. Random numbers come from a script, except in the
// runs that use the C library's generator itself.
#include "app/saver_app.h"
#include "app/saver_flags.h"
#include "display/motion_random.h"
#include "display/sprite_wnd.h"
#include "platform/trace/trace.h"
#include "tests/support/layer_reset.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// The scripted generator: hands out the queued values and counts them; a
// draw beyond the script fails the test.
std::deque<int> g_script;
int g_draws = 0;

int ScriptedRand()
{
    g_draws++;
    if (g_script.empty()) {
        ADD_FAILURE() << "a random draw beyond the script (draw " << g_draws << ")";
        return 0;
    }
    int v = g_script.front();
    g_script.pop_front();
    return v;
}

void Script(std::initializer_list<int> values)
{
    g_script.assign(values.begin(), values.end());
    g_draws = 0;
}

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::ResetLayer();
        theApp.m_filmInfo = FilmInfo{};
        theApp.m_filmInfo.nFrames = 4;
        g_bBouncing = 1;
        g_bAutoReverse = 0;
        g_bFast = 0;
        g_pfnMotionRand = ScriptedRand;
        Script({});
    }
    void TearDown() override
    {
        g_pfnMotionRand = motion_random::LibraryRand;
        theApp.m_filmInfo = FilmInfo{};
        g_bBouncing = g_bAutoReverse = g_bFast = 0;
    }

    // A sprite whose constructor drew heading, centred on a screen of this
    // size with an 80 × 48 film.
    static std::unique_ptr<CSpriteWnd> Sprite(int heading, int cxScreen = 2000, int cyScreen = 2000)
    {
        Script({heading});
        auto s = std::make_unique<CSpriteWnd>();
        s->CenterSprite(cxScreen, cyScreen, 80, 48);
        EXPECT_EQ(g_draws, 1);
        return s;
    }
};

TEST_F(MotionTest, TheConstructorTakesTheRunsFirstDrawAsTheHeading)
{
    Script({725});
    CSpriteWnd s;
    EXPECT_EQ(g_draws, 1);
    EXPECT_EQ(s.m_nHeading, 5) << "725 % 360";
    EXPECT_EQ(s.m_bForward, TRUE);
    EXPECT_EQ(s.m_nFrame, 0);
    EXPECT_EQ(s.m_nTurn, 0);
    EXPECT_EQ(s.m_nTimer, 0);
    EXPECT_EQ(s.m_hScreenDC, nullptr);
    EXPECT_EQ(s.m_dc.m_hDC, nullptr);
}

TEST_F(MotionTest, TheSpriteStartsAtTheCentreOfItsRange)
{
    struct Row {
        int cxScreen, cyScreen, cxDisplay, cyDisplay;
        int16_t maxX, maxY, x, y;
    };
    const Row rows[] = {
        {1024, 768, 80, 48, 944, 720, 472, 360},
        {1023, 767, 80, 48, 943, 719, 471, 359},   // halves truncate
        {80, 48, 80, 48, 0, 0, 0, 0},              // exactly the screen's size
        {100, 100, 150, 40, -50, 60, -25, 30},     // wider than the screen
        {101, 100, 150, 201, -49, -101, -24, -50}, // towards zero, not downwards
        {33000, 768, 100, 48, -32636, 720, -16318, 360},  // 32900 wraps in 16 bits
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        Script({0});
        CSpriteWnd s;
        s.CenterSprite(r.cxScreen, r.cyScreen, r.cxDisplay, r.cyDisplay);
        EXPECT_EQ(s.m_nMaxX, r.maxX) << "row " << i;
        EXPECT_EQ(s.m_nMaxY, r.maxY) << "row " << i;
        EXPECT_EQ(s.m_ptPos.x, r.x) << "row " << i;
        EXPECT_EQ(s.m_ptPos.y, r.y) << "row " << i;
        EXPECT_EQ(s.m_dX, r.x) << "row " << i;
        EXPECT_EQ(s.m_dY, r.y) << "row " << i;
    }
}

TEST_F(MotionTest, FramesLoopOrGoBackAndForthAndNeverLeaveTheFilm)
{
    struct Row {
        int16_t frames;
        uint16_t pingPong;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {4, 1, {1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1}},
        {4, 0, {1, 2, 3, 0, 1, 2, 3, 0}},
        {2, 1, {1, 0, 1, 0, 1}},
        {2, 0, {1, 0, 1, 0}},
        {1, 1, {0, 0, 0, 0}},  // one frame back and forth stays on frame 0
        {1, 0, {0, 0, 0}},
        {0, 0, {0, 0, 0}},     // no frames: nothing else to select
        {0, 1, {0, 0}},
        {-1, 0, {0, 0}},       // a FilmInfo that was never loaded
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        theApp.m_filmInfo.nFrames = r.frames;
        theApp.m_filmInfo.bPingPong = r.pingPong;
        auto s = Sprite(0);
        std::vector<int> got;
        for (size_t k = 0; k < r.expected.size(); k++) {
            s->Step();
            got.push_back(s->m_nFrame);
        }
        EXPECT_EQ(got, r.expected) << "row " << i;
    }
}

// Wandering: the heading turns by the rate of the step before; then the
// rate drifts by rand() % 3 - 1, is pulled back beyond +-5 when a further
// draw is odd, and is kept within +-10.
TEST_F(MotionTest, TheTurnRateDriftsIsPulledBackAndClamped)
{
    struct Row {
        int16_t turnBefore;
        std::vector<int> draws;
        int16_t turnAfter;
    };
    const Row rows[] = {
        {0, {2}, 1},        // +1
        {0, {4}, 0},        // 4 % 3 = 1: no change
        {3, {0}, 2},        // -1
        {4, {2}, 5},        // at +5 nothing is pulled back yet
        {5, {1}, 5},
        {6, {1, 7}, 5},     // beyond it an odd draw pulls back
        {6, {1, 8}, 6},     // an even one does not
        {5, {5, 9}, 5},     // 6 after the drift, then pulled back
        {-6, {1, 3}, -5},
        {-6, {1, 4}, -6},
        {-5, {3, 11}, -5},  // -6 after the drift, then pulled back
        {10, {2, 4}, 10},   // 11 from the drift is clamped to 10
        {-10, {0, 2}, -10}, // and -11 to -10
        {10, {1, 1}, 9},
    };
    g_bBouncing = 0;
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        auto s = Sprite(0);
        s->m_nTurn = r.turnBefore;
        g_script.assign(r.draws.begin(), r.draws.end());
        g_draws = 0;
        s->Step();
        EXPECT_EQ(s->m_nTurn, r.turnAfter) << "row " << i;
        EXPECT_EQ(g_draws, static_cast<int>(r.draws.size())) << "row " << i;
        EXPECT_EQ(s->m_nHeading, r.turnBefore) << "row " << i << ": turned by the rate of the step before";
    }
}

// Each edge that the move crosses sets the position on it, reflects the
// heading with a jitter of rand() % 20 and stops the turning; the tests go
// left, right, top, bottom, each on what the others left.
TEST_F(MotionTest, EdgesReflectTheHeadingWithAJitter)
{
    struct Row {
        const char* what;
        double x, y;
        int16_t heading;
        std::vector<int> draws;
        int16_t headingAfter;
        double xAfter, yAfter;  // NAN: not on an edge
    };
    const double max = 2000 - 80, maxY = 2000 - 48;
    const Row rows[] = {
        {"right, jitter 7", max - 1, 500, 30, {107}, 147, max, NAN},
        {"top, jitter 4", 500, 1, -60, {24}, 66, NAN, 0.0},
        {"left, jitter 19", 3, 500, 180, {19}, 9, 0.0, NAN},
        {"bottom, jitter 0", 500, maxY - 2, 90, {40}, -80, NAN, maxY},
        {"top right corner: both fire, the second on the first's heading", max - 1, 1, -45, {5, 3}, 147, max, 0.0},
        {"bottom left corner", 2, maxY - 2, 135, {0, 0}, -25, 0.0, maxY},
        {"exactly on the top edge, moving along it: no contact", 500, 0.0, 0, {}, 0, NAN, 0.0},
        {"exactly on the bottom edge: no contact", 500, maxY, 0, {}, 0, NAN, maxY},
        {"a reflection can give exactly 180", 500, 1, -170, {0}, 180, NAN, 0.0},
        {"and exactly -180", 500, maxY - 1, 171, {19}, -180, NAN, maxY},
    };
    for (const Row& r : rows) {
        auto s = Sprite(0);
        s->m_dX = r.x;
        s->m_dY = r.y;
        s->m_nHeading = r.heading;
        s->m_nTurn = 0;
        g_script.assign(r.draws.begin(), r.draws.end());
        g_draws = 0;
        s->Step();
        EXPECT_EQ(s->m_nHeading, r.headingAfter) << r.what;
        EXPECT_EQ(g_draws, static_cast<int>(r.draws.size())) << r.what;
        if (!std::isnan(r.xAfter)) {
            EXPECT_EQ(s->m_dX, r.xAfter) << r.what;
        }
        if (!std::isnan(r.yAfter)) {
            EXPECT_EQ(s->m_dY, r.yAfter) << r.what;
        }
    }
}

TEST_F(MotionTest, AnEdgeStopsTheTurningInWanderingMode)
{
    g_bBouncing = 0;
    auto s = Sprite(0);
    s->m_dX = s->m_nMaxX - 1.0;
    s->m_nHeading = 0;
    s->m_nTurn = 4;
    Script({2, 15});  // the drift (+1), then the right edge's jitter
    s->Step();
    EXPECT_EQ(s->m_nTurn, 0);
    EXPECT_EQ(s->m_nHeading, 170 + 15 - 4 - 360) << "turned by 4, reflected, brought back into -180..180";
}

TEST_F(MotionTest, AFilmWiderThanTheScreenStaysAtTheNegativeMaximum)
{
    auto s = Sprite(30, 100, 2000);  // 80 wide on 100: fits; make it wider
    s->CenterSprite(100, 2000, 150, 48);
    ASSERT_EQ(s->m_nMaxX, -50);
    for (int k = 0; k < 6; k++) {
        Script({0, 0, 0, 0});
        s->Step();
        EXPECT_EQ(s->m_dX, -50.0) << "step " << k;
        EXPECT_EQ(s->m_ptPos.x, -50) << "step " << k;
        // Every move leaves x below 0, so the left and then the right test fire.
        EXPECT_EQ(g_draws, 2) << "step " << k;
    }

    auto t = Sprite(90, 2000, 100);
    t->CenterSprite(2000, 100, 80, 150);
    for (int k = 0; k < 6; k++) {
        Script({0, 0, 0, 0});
        t->Step();
        EXPECT_EQ(t->m_dY, -50.0) << "step " << k;
        EXPECT_EQ(t->m_ptPos.y, -50) << "step " << k;
    }
}

// With the factor 0.01745 no whole-degree heading moves exactly vertically,
// so a film as wide as the screen meets a side edge at every step.
TEST_F(MotionTest, AFilmAsWideAsTheScreenMeetsASideAtEveryStep)
{
    for (int16_t heading : {0, 45, 89, 90, 91, -90, 180, -180}) {
        auto s = Sprite(0, 80, 2000);
        ASSERT_EQ(s->m_nMaxX, 0);
        s->m_nHeading = heading;
        Script({10});
        s->Step();
        EXPECT_EQ(g_draws, 1) << "heading " << heading;
        EXPECT_EQ(s->m_dX, 0.0) << "heading " << heading;
        int reflected = 170 + 10 - heading;
        while (reflected > 180) reflected -= 360;
        EXPECT_EQ(s->m_nHeading, reflected) << "heading " << heading;
    }
}

TEST_F(MotionTest, TheIntegerPositionDropsTheFraction)
{
    auto s = Sprite(0);
    s->m_dX = 4.9;
    s->m_dY = 7.99;
    s->m_nHeading = 0;
    s->Step();
    EXPECT_DOUBLE_EQ(s->m_dX, 12.9);
    EXPECT_EQ(s->m_ptPos.x, 12);
    EXPECT_EQ(s->m_ptPos.y, 7);
}

TEST_F(MotionTest, TheFirstStepMovesOneStepFromTheCentreAndRemembersIt)
{
    auto s = Sprite(0, 1024, 768);
    s->Step();
    EXPECT_EQ(s->m_ptPrev.x, 472);
    EXPECT_EQ(s->m_ptPrev.y, 360);
    EXPECT_EQ(s->m_ptPos.x, 480);
    EXPECT_EQ(s->m_ptPos.y, 360);
    EXPECT_EQ(s->m_nFrame, 1);
}

TEST_F(MotionTest, TheSpriteIsMirroredWhileItTravelsLeftwards)
{
    struct Row {
        int16_t autoReverse;
        int16_t heading;
        int mirror;
    };
    const Row rows[] = {
        {1, 90, 0}, {1, 91, 1}, {1, -90, 0}, {1, -91, 1}, {1, 180, 1}, {1, -180, 1}, {1, 0, 0},
        {0, 91, 0}, {0, 180, 0}, {0, -91, 0},
        {7, 120, 1},  // any nonzero setting is on
    };
    for (const Row& r : rows) {
        g_bAutoReverse = r.autoReverse;
        auto s = Sprite(0);
        s->m_nHeading = r.heading;
        s->m_bMirror = 1 - r.mirror;
        s->Step();
        ASSERT_EQ(s->m_nHeading, r.heading);
        EXPECT_EQ(s->m_bMirror, r.mirror) << "AutoReverse " << r.autoReverse << ", heading " << r.heading;
    }
}

// Collects the motion events while it lives.
class MotionTrace {
public:
    MotionTrace()
    {
        trace::SetSink([this](const std::string& line) { lines.push_back(line); });
        trace::SetChannels(trace::Motion);
    }
    ~MotionTrace()
    {
        trace::SetChannels(0);
        trace::SetSink(nullptr);
    }
    std::vector<std::string> lines;
};

TEST_F(MotionTest, EachStepIsTracedWithDoublesThatReadBackExactly)
{
    g_bAutoReverse = 1;
    auto s = Sprite(0);
    s->m_nHeading = 147;
    MotionTrace trace;
    s->Step();
    ASSERT_EQ(trace.lines.size(), 1u);
    nlohmann::json e = nlohmann::json::parse(trace.lines[0]);
    EXPECT_EQ(e["ch"], "motion");
    EXPECT_EQ(e["fn"], "Step");
    EXPECT_TRUE(e.contains("t"));
    EXPECT_EQ(e["frame"], 1);
    EXPECT_EQ(e["heading"], 147);
    EXPECT_EQ(e["turn"], 0);
    EXPECT_EQ(e["x"].get<double>(), s->m_dX);
    EXPECT_EQ(e["y"].get<double>(), s->m_dY);
    EXPECT_NE(s->m_dX, std::floor(s->m_dX)) << "a position with a fraction, to read back";
    EXPECT_EQ(e["pos"], (std::vector<int>{s->m_ptPos.x, s->m_ptPos.y}));
    EXPECT_EQ(e["prev"], (std::vector<int>{960, 976}));
    EXPECT_EQ(e["mirror"], 1);
}

// ---- runs with the C library's generator -------------------------------------

// Steps a sprite as a whole run does, from the generator's first state, and
// returns the trace.
std::vector<std::string> LibraryRun(int steps, int cxScreen, int cyScreen)
{
    std::srand(1);  // the state of a program that never seeds
    MotionTrace trace;
    CSpriteWnd s;
    s.CenterSprite(cxScreen, cyScreen, 80, 48);
    for (int k = 0; k < steps; k++) s.Step();
    return trace.lines;
}

TEST_F(MotionTest, ARunWithTheLibrarysGeneratorRepeatsItself)
{
    g_pfnMotionRand = motion_random::LibraryRand;
    g_bBouncing = 0;
    g_bAutoReverse = 1;
    theApp.m_filmInfo.bPingPong = 1;
    std::vector<std::string> first = LibraryRun(3000, 640, 480);
    std::vector<std::string> second = LibraryRun(3000, 640, 480);
    ASSERT_EQ(first.size(), 3000u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]);
}

// Whole runs with the library's generator keep the invariants: in bouncing
// mode no turning and a heading that changes only at an edge; in wandering
// mode a turn rate within -10..10 that changes by at most 1, or 2 beyond
// +-5, or goes to 0 at an edge; a heading within -180..180; a position within
// the range.
TEST_F(MotionTest, LongRunsKeepTheInvariantsOfTheirMode)
{
    g_pfnMotionRand = motion_random::LibraryRand;
    for (int16_t bouncing : {1, 0}) {
        g_bBouncing = bouncing;
        std::srand(7);
        CSpriteWnd s;
        s.CenterSprite(320, 200, 80, 48);
        int edges = 0, turnChanges = 0;
        for (int k = 0; k < 5000; k++) {
            int16_t heading = s.m_nHeading, turn = s.m_nTurn;
            s.Step();
            bool atEdge = s.m_dX == 0.0 || s.m_dX == s.m_nMaxX || s.m_dY == 0.0 || s.m_dY == s.m_nMaxY;
            edges += atEdge;
            ASSERT_GE(s.m_nHeading, -180) << "step " << k;
            ASSERT_LE(s.m_nHeading, 180) << "step " << k;
            ASSERT_TRUE(s.m_dX >= 0.0 && s.m_dX <= s.m_nMaxX && s.m_dY >= 0.0 && s.m_dY <= s.m_nMaxY) << "step " << k;
            if (bouncing) {
                ASSERT_EQ(s.m_nTurn, 0) << "step " << k;
                if (!atEdge) {
                    ASSERT_EQ(s.m_nHeading, heading) << "step " << k << ": a straight line";
                }
            } else {
                ASSERT_LE(std::abs(s.m_nTurn), 10) << "step " << k;
                int allowed = std::abs(turn) >= 5 ? 2 : 1;
                if (!(atEdge && s.m_nTurn == 0)) {
                    ASSERT_LE(std::abs(s.m_nTurn - turn), allowed) << "step " << k;
                }
                turnChanges += s.m_nTurn != turn;
            }
        }
        EXPECT_GT(edges, 20) << "bouncing " << bouncing;
        if (!bouncing) {
            EXPECT_GT(turnChanges, 1000);
        }
    }
}

}  // namespace
