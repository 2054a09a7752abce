// CSpriteWnd: the saver window that plays the film as a sprite. It holds
// the whole screen's device context from StartSaver to StopSaver, paints the
// screen black once, and then runs Animate on timer 42 at the film's frame
// period or, in fast mode, from the application's idle processing. It
// reaches the film, its FilmInfo and the flags through the application
// object. The motion (Step) is in sprite_motion.cpp.
#pragma once

#include "display/saver_wnd.h"

class CSpriteWnd : public CSaverWnd {
public:
    CSpriteWnd();
    ~CSpriteWnd() override;

    // Takes the screen, creates the window, paints the screen black, starts
    // the timer (unless in fast mode) and draws the first frame. FALSE when
    // the window could not be created: nothing is painted and no timer set.
    virtual BOOL StartSaver();
    // Kills the timer and lets go of the screen; a second call does nothing.
    void StopSaver() override;
    // One tick: a step, the frame drawn, what it uncovered erased. Does
    // nothing while no film is loaded.
    void Animate();
    // Fills with black the strips of the previous sprite rectangle that the
    // current one no longer covers.
    void EraseUncovered();

    // The sprite's range and its start at the centre of the screen: the
    // largest top-left corner that keeps a sprite of the display size on a
    // screen of this size, and half of it.
    void CenterSprite(int cxScreen, int cyScreen, int cxDisplay, int cyDisplay);
    // One step of the motion: the next frame, the heading, the position and
    // whether the frame is drawn mirrored.
    void Step();

    int16_t m_nMaxX;       // largest x of the sprite's top-left corner
    int16_t m_nMaxY;       // largest y
    double m_dX;           // exact position
    double m_dY;
    int16_t m_nHeading;    // degrees: 0 right, 90 down; -180..180 after a step
    int16_t m_bForward;    // frames step forwards (TRUE) or backwards
    HDC m_hScreenDC;       // the whole screen's device context while it is held
    CDC m_dc;              // attached to m_hScreenDC while it is held
    POINT m_ptPos;         // where the current frame is drawn
    POINT m_ptPrev;        // where the previous one was
    int16_t m_nFrame;      // the frame to show
    uint16_t m_nTimer;     // the timer's identifier; 0 while none runs
    int16_t m_nTurn;       // degrees of turn per step, -10..10
    uint16_t m_bMirror : 1;  // draw the frame mirrored left to right

protected:
    // The timer's ticks and the two palette messages; the rest goes to
    // CSaverWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RealizeFilmPalette();
};

// Called first by every Animate, film or not; NULL in the program. A seam
// for the simulator, which counts ticks with it.
extern void (*g_pfnAnimateHook)(CSpriteWnd* pWnd);
