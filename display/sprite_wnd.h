// CSpriteWnd: the window that plays the film as a sprite. Its motion (the
// frame number, heading, position and mirroring, advanced by Step) is in
// sprite_motion.cpp.
#pragma once

#include "platform/afx.h"

class CSpriteWnd : public CWnd {
public:
    CSpriteWnd();
    ~CSpriteWnd() override;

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
};
