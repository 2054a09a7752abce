// The program's input from the SDL driver's windows.
#include "platform/backend/sdl/input.h"
#include "platform/backend/sdl/key_map.h"
#include "platform/trace/trace.h"
#include "platform/user/input.h"

#include <algorithm>

namespace sdl {

// On X11 the pointer is always known; elsewhere once it has been seen.
void Input::Start(bool fullScreen, bool x11)
{
    m_fullScreen = fullScreen;
    m_x11 = x11;
    m_lastX = m_layout.w / 2;
    m_lastY = m_layout.h / 2;
    m_known = !fullScreen || m_desktop.IsOpen();
    m_stale = true;
    int gx = 0, gy = 0;
    if (fullScreen && m_desktop.Pointer(gx, gy)) ToProgram(gx - m_layout.x, gy - m_layout.y);
}

void Input::ToProgram(int x, int y)
{
    m_lastX = m_layout.scale.ToProgram(x);
    m_lastY = m_layout.scale.ToProgram(y);
}

// Full screen on X11: where the X server has the pointer (SDL's own global
// position follows only the server's raw motion events, which pointers
// moved through XTest, as by xdotool, do not always make). It is asked
// again only after something of the pointer's reached our windows (a
// motion, a button, a crossing), a warp or a new layout: our windows cover
// every monitor, so the pointer moves nowhere without telling them, and
// each message's stamp of the position then costs no round trip to the
// server. Elsewhere the last position seen in the motion events of our
// windows or set by a warp: on Wayland there is no global pointer.
void Input::Position(int& x, int& y)
{
    int gx = 0, gy = 0;
    if (m_fullScreen && m_stale && m_desktop.Pointer(gx, gy)) ToProgram(gx - m_layout.x, gy - m_layout.y);
    m_stale = false;
    x = m_lastX;
    y = m_lastY;
}

// Outside full screen the pointer is the user's and is never moved. On
// Wayland no program may move it: the position is noted as set, and the
// next motion tells the real one.
void Input::Warp(int x, int y)
{
    if (m_fullScreen && m_x11) SDL_WarpMouseGlobal(m_layout.scale.ToSdl(x) + m_layout.x, m_layout.scale.ToSdl(y) + m_layout.y);
    m_stale = true;
    m_lastX = x;
    m_lastY = y;
}

// The X server leaves the pointer where it was on the desktop when the
// monitors move (a monitor added to the left of the program's moves that one
// to the right) and the program's screen may be another monitor now: either
// way the pointer would seem to move by the change without any input.
void Input::KeepAt(int x, int y)
{
    m_stale = true;
    int gx = 0, gy = 0;
    if (!m_fullScreen || !m_x11 || !m_desktop.Pointer(gx, gy)) return;
    int sx = m_layout.scale.ToSdl(x), sy = m_layout.scale.ToSdl(y);
    if (gx == sx + m_layout.x && gy == sy + m_layout.y) return;
    auto on = [&](const backend::Rect& r) { return sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom; };
    if (!on({0, 0, m_layout.sdlW, m_layout.sdlH}) && std::none_of(m_layout.others.begin(), m_layout.others.end(), on)) return;
    VTRACE(trace::Cursor, "KeepPointer").Int("x", x).Int("y", y).Int("fromX", gx).Int("fromY", gy);
    Warp(x, y);
}

// Input on any of our windows is the program's. On X11 the pointer's
// position is the server's (asked after the batch, or at a button): the
// events' own positions are relative to the window they came to, which
// crossings between windows report for the window left. Elsewhere (or
// without a connection of our own) the event's position in its window,
// plus the window's place. Either is then divided by the scale.
void Input::Take(const SDL_Event& e, bool ours, int ox, int oy)
{
    switch (e.type) {
    case SDL_MOUSEMOTION:
        if (m_desktop.IsOpen()) {
            m_motion = true;
            m_stale = true;
        } else if (ours) {
            ToProgram(ox + e.motion.x, oy + e.motion.y);
            m_known = true;
            user::InputMouseMove(m_lastX, m_lastY);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (m_desktop.IsOpen()) {
            m_motion = false;
            m_stale = true;
            Position(m_lastX, m_lastY);
        } else if (ours) {
            ToProgram(ox + e.button.x, oy + e.button.y);
            m_known = true;
        }
        user::InputMouseMove(m_lastX, m_lastY);
        user::Button b = e.button.button == SDL_BUTTON_RIGHT ? user::Button::Right
                         : e.button.button == SDL_BUTTON_MIDDLE ? user::Button::Middle
                                                                : user::Button::Left;
        if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE)
            user::InputButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        user::InputKey(VirtualKeyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    default: break;
    }
}

// The keyboard moving between our own windows (to a cover as the pointer
// goes there, under some window managers) is no loss of focus: the program
// hears only of the focus going to, or coming back from, another program.
// Windows just made have had no focus yet, which is no loss either.
void Input::AfterEvents()
{
    if (m_motion) {
        m_motion = false;
        int x = 0, y = 0;
        Position(x, y);
        user::InputMouseMove(x, y);
    }
    bool focused = SDL_GetKeyboardFocus() != nullptr;
    if (focused != m_focused) {
        m_focused = focused;
        user::InputFocus(focused);
    }
}

}  // namespace sdl
