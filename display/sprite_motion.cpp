// CSpriteWnd's motion: where the sprite starts, and Step, which advances
// the frame number, heading, position and mirroring once per tick.
#include "app/saver_app.h"
#include "app/saver_flags.h"
#include "display/motion_random.h"
#include "display/sprite_wnd.h"
#include "platform/trace/trace.h"

#include <cmath>

namespace {

constexpr double kDegreesToRadians = 0.01745;  // this literal, not pi / 180
constexpr double kStepLength = 8.0;            // pixels per step
constexpr int kTurnSoftLimit = 5;              // beyond it the turn rate is pulled back on half of the steps
constexpr int kTurnHardLimit = 10;
constexpr int kJitterRange = 20;               // rand() % 20: 0..19 degrees
constexpr int kSideBase = 170;                 // side edge: 170 + jitter - heading
constexpr int kTopBottomBase = 10;             // top or bottom edge: 10 - jitter - heading
constexpr int kHalfTurn = 180;
constexpr int kFullTurn = 360;
constexpr int kMirrorBeyond = 90;              // mirrored while travelling leftwards of straight up or down

}  // namespace

// CSpriteWnd::CenterSprite
// Sizes and the halves are 16-bit, with their wrap-around; the halves
// truncate towards zero, so a sprite wider than the screen starts at a
// negative x.
void CSpriteWnd::CenterSprite(int cxScreen, int cyScreen, int cxDisplay, int cyDisplay)
{
    m_nMaxX = static_cast<int16_t>(cxScreen - cxDisplay);
    m_nMaxY = static_cast<int16_t>(cyScreen - cyDisplay);
    m_ptPos.x = static_cast<int16_t>(m_nMaxX / 2);
    m_ptPos.y = static_cast<int16_t>(m_nMaxY / 2);
    m_dX = m_ptPos.x;
    m_dY = m_ptPos.y;
}

// CSpriteWnd::Step
// A film of one frame, or of none, has nothing to step through: its frame
// number stays 0 in both modes (stepping a one-frame film back and forth
// would otherwise reach frame -1). A film without frames never has a frame
// decoded: the sprite window draws only frames the film has.
void CSpriteWnd::Step()
{
    const FilmInfo& info = theApp.m_filmInfo;

    m_ptPrev = m_ptPos;

    if (info.nFrames < 2) {
        m_nFrame = 0;
    } else if (m_bForward) {
        m_nFrame = static_cast<int16_t>(m_nFrame + 1);
        if (m_nFrame >= info.nFrames) {
            if (info.bPingPong) {
                m_bForward = FALSE;
                m_nFrame = static_cast<int16_t>(m_nFrame - 2);
            } else {
                m_nFrame = 0;
            }
        }
    } else {
        m_nFrame = static_cast<int16_t>(m_nFrame - 1);
        if (m_nFrame < 0) {
            m_nFrame = 1;
            m_bForward = TRUE;
        }
    }

    // The turn rate left by the previous step bends this one.
    m_nHeading = static_cast<int16_t>(m_nHeading + m_nTurn);

    if (!g_bBouncing) {
        m_nTurn = static_cast<int16_t>(m_nTurn + MotionRand() % 3 - 1);
        if (m_nTurn > kTurnSoftLimit && (MotionRand() & 1)) m_nTurn = static_cast<int16_t>(m_nTurn - 1);
        if (m_nTurn < -kTurnSoftLimit && (MotionRand() & 1)) m_nTurn = static_cast<int16_t>(m_nTurn + 1);
        if (m_nTurn > kTurnHardLimit) m_nTurn = kTurnHardLimit;
        if (m_nTurn < -kTurnHardLimit) m_nTurn = -kTurnHardLimit;
    }

    double a = m_nHeading * kDegreesToRadians;
    m_dX += std::cos(a) * kStepLength;
    m_dY += std::sin(a) * kStepLength;

    // Each edge works on what the tests before it left. A position exactly
    // on an edge is no contact.
    if (m_dX < 0.0) {
        m_dX = 0.0;
        m_nHeading = static_cast<int16_t>(kSideBase + MotionRand() % kJitterRange - m_nHeading);
        m_nTurn = 0;
    }
    if (m_dX > m_nMaxX) {
        m_dX = m_nMaxX;
        m_nHeading = static_cast<int16_t>(kSideBase + MotionRand() % kJitterRange - m_nHeading);
        m_nTurn = 0;
    }
    if (m_dY < 0.0) {
        m_dY = 0.0;
        m_nHeading = static_cast<int16_t>(kTopBottomBase - MotionRand() % kJitterRange - m_nHeading);
        m_nTurn = 0;
    }
    if (m_dY > m_nMaxY) {
        m_dY = m_nMaxY;
        m_nHeading = static_cast<int16_t>(kTopBottomBase - MotionRand() % kJitterRange - m_nHeading);
        m_nTurn = 0;
    }

    // The fraction is dropped, not rounded.
    m_ptPos.x = static_cast<int16_t>(m_dX);
    m_ptPos.y = static_cast<int16_t>(m_dY);

    while (m_nHeading > kHalfTurn) m_nHeading = static_cast<int16_t>(m_nHeading - kFullTurn);
    while (m_nHeading < -kHalfTurn) m_nHeading = static_cast<int16_t>(m_nHeading + kFullTurn);

    m_bMirror = g_bAutoReverse && (m_nHeading > kMirrorBeyond || m_nHeading < -kMirrorBeyond) ? 1 : 0;

    VTRACE(trace::Motion, "Step")
        .Int("frame", m_nFrame)
        .Int("heading", m_nHeading)
        .Int("turn", m_nTurn)
        .Dbl("x", m_dX)
        .Dbl("y", m_dY)
        .Ints("pos", {m_ptPos.x, m_ptPos.y})
        .Ints("prev", {m_ptPrev.x, m_ptPrev.y})
        .Int("mirror", m_bMirror);
}
