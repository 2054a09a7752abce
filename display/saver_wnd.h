// CSaverWnd: the saver's full-screen, top-most window without a cursor. It
// keeps itself from being deactivated or closed by system commands and ends
// the saver on the first real input: a mouse movement of 4 pixels or more
// from where the mouse was first seen, a key or a mouse button. Derived
// windows stop what they run in StopSaver. Objects of this class and its
// derived classes live on the heap: the object deletes itself after its
// window's last message.
#pragma once

#include "platform/afx.h"

class CSaverWnd : public CWnd {
public:
    CSaverWnd();
    ~CSaverWnd() override;

    // Registers the window class and creates the window over the whole
    // screen; FALSE when the window could not be created. The object then
    // still exists, whichever way the creation failed, and its creator
    // deletes it.
    BOOL CreateSaverWindow();
    // Stops what the window runs: called on every request to end and again
    // on WM_DESTROY, so it must do nothing the second time.
    virtual void StopSaver();

    // Where the cursor was at the first mouse movement or deactivation, for
    // every saver window of the process. The program never resets them; a
    // test that runs the saver again in the same process starts them afresh.
    static int16_t s_bFirstPosition;
    static POINT s_ptFirst;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void CheckMovement();
    void NudgeCursor();
    void RequestEnd();

    DECLARE_MESSAGE_MAP()
};
