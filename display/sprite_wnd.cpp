// CSpriteWnd: construction.
#include "display/sprite_wnd.h"
#include "display/motion_random.h"

namespace {
constexpr int kFullCircle = 360;
}  // namespace

// CSpriteWnd::CSpriteWnd
// The heading is the run's first random draw.
CSpriteWnd::CSpriteWnd()
    : m_nMaxX(0),
      m_nMaxY(0),
      m_dX(0.0),
      m_dY(0.0),
      m_nHeading(static_cast<int16_t>(MotionRand() % kFullCircle)),
      m_bForward(TRUE),
      m_hScreenDC(NULL),
      m_ptPos{0, 0},
      m_ptPrev{0, 0},
      m_nFrame(0),
      m_nTimer(0),
      m_nTurn(0),
      m_bMirror(0)
{
}

// CSpriteWnd::~CSpriteWnd
CSpriteWnd::~CSpriteWnd() {}
