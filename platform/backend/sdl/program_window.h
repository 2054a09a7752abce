// The program's window (program_window.cpp): made when the program's first
// top-level window shows and destroyed when its last goes, as a borderless
// full-screen window over the program's monitor, an ordinary window of its
// own, or a child inside another program's X window (whose part that is
// the program's screen it follows). Every full-screen window of ours, the
// covers of the other monitors too, is made and destroyed through the
// functions at the end.
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/sdl/layout.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/x11_desktop.h"
#include "platform/backend/sdl/x11_window.h"

#include <SDL.h>

#include <cstdint>
#include <string>

namespace sdl {

// What our windows show of the program's: its top-level window's title and
// icon.
struct WindowLook {
    std::string title;
    const backend::IconImage* icon = nullptr;
};

class ProgramWindow {
public:
    ProgramWindow() = default;
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // Makes the window: full screen over the layout's screen, an ordinary
    // one of the layout's size, or (Foreign) the child in the other
    // program's window. False, traced, when SDL cannot make it.
    bool Make(Target target, const Layout& layout, const WindowLook& look);
    void Destroy();

    SDL_Window* Get() const { return m_window; }
    bool Is(uint32_t windowId) const { return m_window && SDL_GetWindowID(m_window) == windowId; }
    // SDL's X connection, while the window is there.
    SdlConnection& Connection() { return m_connection; }

    // ---- another program's window (Foreign) ---------------------------------
    // At start: opens the window; false, with the reason, when it cannot
    // be used. Then the part of it that is the program's screen, from
    // GetOptions().screenPart and the desktop (open when that is set).
    bool OpenForeign(unsigned long window, std::string& problem);
    backend::Rect StartForeign(X11Desktop& desktop);
    void CloseForeign() { m_foreign.Close(); }
    ForeignWindow& Foreign() { return m_foreign; }
    // Where the program's screen lies in the window.
    int PartX() const { return m_partX; }
    int PartY() const { return m_partY; }

    // What the other program's window did, for the program's screen of
    // w × h of the window's pixels: gone (ours went with it: Lost() next), a new size of the
    // screen, or the screen in a new place, all of the window to be made
    // black.
    struct ForeignNews {
        bool gone = false;
        bool resized = false;
        int w = 0, h = 0;
        bool clear = false;
    };
    ForeignNews TakeForeignEvents(X11Desktop& desktop, int w, int h);
    // The other program destroyed its window, and our child with it.
    void Lost();

private:
    // The part is clamped to the window; an empty one is the whole window.
    backend::Rect ScreenPart(X11Desktop& desktop);

    SDL_Window* m_window = nullptr;
    SdlConnection m_connection;  // SDL's X connection, once it has a window
    ForeignWindow m_foreign;
    int m_partX = 0, m_partY = 0;  // Foreign: where the program's screen lies in the window
};

// The window's icon, when there is one.
void SetIcon(SDL_Window* window, const backend::IconImage* icon);
// A borderless full-screen window over this rectangle of the desktop,
// without a change of video mode; a cover is above other windows and out
// of the task bar. NULL when SDL cannot make it.
SDL_Window* MakeFullScreenWindow(const std::string& title, const backend::Rect& rect, bool cover);
// Each window of ours goes through here, the covers too.
void DestroySdlWindow(SDL_Window* window);

}  // namespace sdl
