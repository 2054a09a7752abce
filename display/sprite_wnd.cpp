// CSpriteWnd: starting and stopping the saver, the animation tick, erasing,
// the timer and palette messages.
#include "display/sprite_wnd.h"
#include "app/saver_app.h"
#include "app/saver_flags.h"
#include "display/motion_random.h"

namespace {

constexpr int kFullCircle = 360;
constexpr UINT kTimerId = 42;
constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

void (*g_pfnAnimateHook)(CSpriteWnd* pWnd) = NULL;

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
// By now StopSaver has let go of the device context, so m_dc releases
// nothing.
CSpriteWnd::~CSpriteWnd() {}

// CSpriteWnd::StartSaver
// The palette goes into the screen's context before the window exists: the
// context belongs to no window.
BOOL CSpriteWnd::StartSaver()
{
    const FilmInfo& info = theApp.m_filmInfo;
    CenterSprite(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), info.cxDisplay, info.cyDisplay);

    m_hScreenDC = GetDC(NULL);
    m_dc.Attach(m_hScreenDC);
    if (theApp.m_pFilm) RealizeFilmPalette();

    if (!CreateSaverWindow()) return FALSE;

    {
        // One pixel beyond the right and bottom edges.
        CBrush brush(kBlack);
        RECT rc = {0, 0, static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN) + 1),
                   static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN) + 1)};
        m_dc.FillRect(&rc, &brush);
    }

    m_bMirror = 0;
    if (!g_bFast) m_nTimer = static_cast<uint16_t>(SetTimer(m_hWnd, kTimerId, info.nPeriod, NULL));
    Animate();
    return TRUE;
}

// CSpriteWnd::StopSaver
void CSpriteWnd::StopSaver()
{
    if (m_nTimer != 0) {
        KillTimer(m_hWnd, m_nTimer);
        m_nTimer = 0;
    }
    if (m_hScreenDC != NULL) {
        ReleaseDC(NULL, m_hScreenDC);
        m_hScreenDC = NULL;
        m_dc.Detach();
    }
}

// CSpriteWnd::Animate
// Nothing is drawn while the sprite lies left of the screen (a film wider
// than the screen) or for a frame the film does not have (a film without
// frames); what it uncovered is erased all the same.
void CSpriteWnd::Animate()
{
    if (g_pfnAnimateHook) g_pfnAnimateHook(this);
    CFilm* pFilm = theApp.m_pFilm;
    if (!pFilm) return;
    const FilmInfo& info = theApp.m_filmInfo;

    Step();

    if (m_ptPos.x >= 0 && m_nFrame < info.nFrames) {
        CDib& dib = pFilm->GetFrame(m_nFrame);
        int16_t nWidth = info.cxDisplay;
        int16_t x = m_ptPos.x;
        if (m_bMirror) {
            // Drawn leftwards from its right-hand column: the same columns
            // as unmirrored.
            x = static_cast<int16_t>(m_ptPos.x + info.cxDisplay - 1);
            nWidth = static_cast<int16_t>(-info.cxDisplay);
        }
        RealizeFilmPalette();
        StretchDIBits(m_hScreenDC, x, m_ptPos.y, nWidth, info.cyDisplay, 0, 0, info.cxSource, info.cySource, dib.m_pBits,
                      reinterpret_cast<const BITMAPINFO*>(dib.m_pInfo), DIB_RGB_COLORS, SRCCOPY);
    }

    EraseUncovered();
}

// CSpriteWnd::EraseUncovered
// On a diagonal move the horizontal and the vertical strip share a corner,
// which is filled twice; no strip reaches into the new rectangle.
void CSpriteWnd::EraseUncovered()
{
    const int16_t px = m_ptPrev.x, py = m_ptPrev.y, cx = m_ptPos.x, cy = m_ptPos.y;
    const int16_t w = theApp.m_filmInfo.cxDisplay, h = theApp.m_filmInfo.cyDisplay;
    if (px < 0) return;
    if (cx == px && cy == py) return;

    CBrush brush(kBlack);
    auto fill = [&](int left, int top, int right, int bottom) {
        RECT rc = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                   static_cast<int16_t>(bottom)};
        m_dc.FillRect(&rc, &brush);
    };
    if (cx > px) fill(px, py, cx, py + h);
    if (cx < px) fill(cx + w, py, px + w, py + h);
    if (cy > py) fill(px, py, px + w, cy);
    if (cy < py) fill(px, cy + h, px + w, py + h);
}

// CSpriteWnd::WindowProc
// None of the three reaches the default handling. Realising the palette
// asks for no repaint: the next tick draws with it.
LRESULT CSpriteWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        Animate();
        return 0;
    case WM_QUERYNEWPALETTE:
        if (m_hScreenDC && theApp.m_pFilm) {
            RealizeFilmPalette();
            return TRUE;
        }
        return 0;
    case WM_PALETTECHANGED:
        if (reinterpret_cast<HWND>(wParam) != m_hWnd && m_hScreenDC && theApp.m_pFilm) RealizeFilmPalette();
        return 0;
    default:
        return CSaverWnd::WindowProc(message, wParam, lParam);
    }
}

// CSpriteWnd::RealizeFilmPalette
// The film's palette into the screen's context, in the foreground.
void CSpriteWnd::RealizeFilmPalette()
{
    m_dc.SelectPalette(theApp.m_pFilm->m_colorTable.GetPalette(), FALSE);
    m_dc.RealizePalette();
}
