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
// server. A reading that comes with news of the monitors not yet followed
// (RandR's events, queued on the same connection before the reply) is
// none: the server may have moved the pointer for that change, which
// LayoutChanged tells apart once the news are followed; until then the
// position is the one before. Elsewhere the last position seen in the
// motion events of our windows or set by a warp: on Wayland there is no
// global pointer.
void Input::Position(int& x, int& y)
{
    int gx = 0, gy = 0;
    if (m_fullScreen && m_stale && m_desktop.Pointer(gx, gy)) {
        if (!m_desktop.EventsWaiting()) {
            ToProgram(gx - m_layout.x, gy - m_layout.y);
            m_stale = false;
        }
    } else {
        m_stale = false;
    }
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
    m_anchor = 0;
}

// Across a change of the monitors the pointer moves by the X server's
// doing alone: it stays where it was on the desktop while a monitor is
// there (a monitor added to the left of the program's moves that one to
// the right, so the same place is now on another monitor, and the
// program's screen may be another monitor now), and when the monitor under
// it goes the server puts it on the nearest point of one that is left.
// Either way the pointer would seem to move without any input, so the
// difference between the last reading before the news and the first after
// them is no movement: the pointer goes back to (x, y) of the program's
// screen when that lies on a monitor still (on the same spot of the same
// monitor, as the user left it), and otherwise stays where the server put
// it while the program's cursor keeps its place (an offset in the layer:
// user::InputCursorMovedBySystem). A real movement in the same batch as the
// news is lost with it; the next one counts. A reading that comes with
// further news is none: the next batch follows them and comes back here.
void Input::LayoutChanged(int x, int y)
{
    m_stale = true;
    int gx = 0, gy = 0;
    if (!m_fullScreen || !m_x11 || !m_desktop.Pointer(gx, gy) || m_desktop.EventsWaiting()) return;
    int sx = m_layout.scale.ToSdl(x), sy = m_layout.scale.ToSdl(y);
    if (gx == sx + m_layout.x && gy == sy + m_layout.y) return;
    auto on = [&](const backend::Rect& r) { return sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom; };
    if (on({0, 0, m_layout.sdlW, m_layout.sdlH}) || std::any_of(m_layout.others.begin(), m_layout.others.end(), on)) {
        VTRACE(trace::Cursor, "KeepPointer").Int("x", x).Int("y", y).Int("fromX", gx).Int("fromY", gy);
        Warp(x, y);
        return;
    }
    ToProgram(gx - m_layout.x, gy - m_layout.y);
    m_stale = false;
    VTRACE(trace::Cursor, "PointerMovedByLayout").Int("x", x).Int("y", y).Int("toX", m_lastX).Int("toY", m_lastY);
    user::InputCursorMovedBySystem(m_lastX - x, m_lastY - y);
}

// Without the X server's pointer (Wayland) positions come in the events of
// the window under the pointer, relative to that window. Two of them make a
// movement only when the pointer really moved to both, in the same window:
// - the position where the pointer entered a window (SDL sends it as a
//   motion right after the entry) is no position at all: a compositor may
//   tell it wrongly (mutter gives one relative to where a new full-screen
//   window lay before it went full screen, and no motion follows while
//   the pointer rests);
// - where a window lies on the desktop is only where we asked for it (cage
//   puts every window at 0, 0 over all of its outputs): the first real
//   motion in another window leaves the position where it was, and the
//   window's motions move it from there.
// The very first position is that of the first real motion.
bool Input::Follow(uint32_t windowId, int x, int y)
{
    int px = m_layout.scale.ToProgram(x), py = m_layout.scale.ToProgram(y);
    if (windowId != m_anchor) {
        m_anchor = windowId;
        m_offX = m_known ? m_lastX - px : 0;
        m_offY = m_known ? m_lastY - py : 0;
        if (m_known) return false;
    }
    m_lastX = px + m_offX;
    m_lastY = py + m_offY;
    m_known = true;
    return true;
}

// Without the X server's pointer, the pointer's coming over a window is all
// that its entry tells: the program sets the cursor's shape there (hides
// it), as for a window that appears under the cursor. A window that takes
// the keyboard is the program's focus at once, before any key that follows
// it in the batch.
void Input::WindowEvent(const SDL_WindowEvent& e)
{
    m_stale = true;
    m_entered = 0;
    if (e.event == SDL_WINDOWEVENT_FOCUS_GAINED && m_fullScreen) {
        Focused();
        TakeHeldKeys();
    }
    if (e.event == SDL_WINDOWEVENT_ENTER || e.event == SDL_WINDOWEVENT_LEAVE) m_anchor = 0;
    if (e.event != SDL_WINDOWEVENT_ENTER) return;
    m_entered = e.windowID;
    if (m_fullScreen && !m_desktop.IsOpen()) user::InputCursorOver();
}

void Input::WindowsMade(SDL_Window* window)
{
    m_focused = false;
    if (m_fullScreen && !m_x11) m_keys.Open(window);
}

void Input::Focused()
{
    if (m_focused) return;
    m_focused = true;
    user::InputFocus(true);
}

void Input::TakeHeldKeys()
{
    for (int vk : m_keys.TakeHeld()) {
        VTRACE(trace::Window, "KeyHeld").Int("vk", vk);
        user::InputKey(vk, true);
    }
}

// Input on any of our windows is the program's. On X11 the pointer's
// position is the server's (asked after the batch, or at a button): the
// events' own positions are relative to the window they came to, which
// crossings between windows report for the window left. Elsewhere (or
// without a connection of our own) the event's position in its window,
// plus the window's place, as Follow takes it. Either is then divided by
// the scale.
void Input::Take(const SDL_Event& e, bool ours, int ox, int oy)
{
    // Only the event right after a window's entry can be the entry's.
    uint32_t entered = m_entered;
    m_entered = 0;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        if (m_desktop.IsOpen()) {
            m_motion = true;
            m_stale = true;
        } else if (ours) {
            if (e.motion.windowID == entered) m_anchor = 0;
            else if (Follow(e.motion.windowID, ox + e.motion.x, oy + e.motion.y)) user::InputMouseMove(m_lastX, m_lastY);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (m_desktop.IsOpen()) {
            m_motion = false;
            m_stale = true;
            Position(m_lastX, m_lastY);
        } else if (ours) {
            Follow(e.button.windowID, ox + e.button.x, oy + e.button.y);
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
        // Only a window that has the keyboard gets keys.
        Focused();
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
    m_entered = 0;
    TakeHeldKeys();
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
