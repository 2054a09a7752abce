// The monitors, full screen (monitor_windows.cpp): the program's screen is
// the primary monitor (SDL's first display: RandR's primary on X11, the
// first output on Wayland), at (0, 0) for the program; every other monitor
// gets a black, top-most, borderless full-screen window of ours (a cover)
// while the program's window shows, and the monitors are followed as they
// come, go and change, through the system's own view of them (RandR on
// X11, the outputs on Wayland).
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/sdl/layout.h"
#include "platform/backend/sdl/presenter.h"
#include "platform/backend/sdl/program_window.h"
#include "platform/backend/sdl/video_start.h"
#include "platform/backend/sdl/wayland_outputs.h"
#include "platform/backend/sdl/x11_desktop.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sdl {

class MonitorWindows {
public:
    MonitorWindows() = default;
    MonitorWindows(const MonitorWindows&) = delete;
    MonitorWindows& operator=(const MonitorWindows&) = delete;

    // The program's screen (SDL's display `display`) and the other
    // monitors, from SDL's displays, at the layout's scale; false when that
    // display cannot be read.
    static bool ReadLayout(int display, Layout& layout, std::string& problem);

    // Full screen: follows the system's view of the monitors, RandR's
    // through the desktop when it is open, else the Wayland outputs.
    void Open(const Video& video, X11Desktop& desktop);
    void Close();
    // X11, once open: the layout from RandR's monitors as the desktop reads
    // them (SDL's displays are not needed: our windows are placed where
    // those lie), at the layout's scale. The program's screen is the
    // primary; false when the desktop is not open.
    bool ReadX11Layout(Layout& layout);

    void MakeCovers(const Layout& layout, const WindowLook& look);
    void DestroyCovers();
    // Where a cover lies from the screen's origin, in SDL's coordinates;
    // false for a window that is no cover.
    bool CoverOrigin(uint32_t windowId, int& x, int& y) const;
    // An event of a cover's window (painted again when it needs it); false
    // for a window that is no cover.
    bool TakeWindowEvent(const SDL_WindowEvent& e);

    // The scale of Wayland's output at (x, y) of the desktop; 1 where
    // there is none, or on X11.
    int OutputScaleAt(int x, int y) const { return m_outputs.ScaleAt(x, y); }
    // Wayland: the connection that follows the outputs, for a wait to watch.
    WaylandOutputs& Outputs() { return m_outputs; }

    // SDL told of a display.
    void DisplayEvent() { m_check = true; }
    // Takes the system's news of the monitors; Wayland's outputs are
    // followed in place where they can be (covers for new ones while the
    // program's window shows). True when SDL's video is to start anew
    // over the new layout (the covers must go first, then Rebuilt()). On
    // X11 the covers follow RandR in place, and true means that the
    // program's screen moved or took a new size: the layout is the new one
    // already, and the program's window (with the covers) is to be made
    // anew over it. news, when given, tells whether the system's news of
    // the monitors came (RandR's events on X11), changed or not.
    bool Check(Layout& layout, bool shown, const WindowLook& look, int64_t now, bool* news = nullptr);
    // SDL's video started again and knows the layout.
    void Rebuilt() { m_sdlCatchesUpBy = 0; }

private:
    // A black window over a monitor other than the program's.
    struct Cover {
        SDL_Window* window = nullptr;
        uint32_t id = 0;
        backend::Rect rect{};  // the monitor, as Layout::others has it
        CoverPicture picture;
    };

    // The monitors as the system reports them itself, to tell a change.
    std::vector<backend::Rect> SystemMonitors();
    void MakeCover(const Layout& layout, const backend::Rect& rect, const WindowLook& look);
    // Wayland: follows the outputs without starting SDL's video again;
    // false when that is needed.
    bool FollowOutputs(Layout& layout, bool shown, const WindowLook& look, int64_t now);
    // X11: the layout over RandR's monitors as read now; see Check.
    bool FollowRandR(Layout& layout, bool shown, const WindowLook& look);
    // The layout over these monitors (root coordinates, with their names),
    // the program's screen on the one named m_screenName while there is
    // one, else on the first (the primary).
    void LayoutOver(const std::vector<backend::Rect>& monitors, const std::vector<unsigned long>& names, Layout& layout);
    // Whether the cover's window lies over its monitor (a window manager
    // may have put it elsewhere).
    static bool InPlace(const Cover& c, const Layout& layout);

    Video m_video;
    X11Desktop* m_desktop = nullptr;  // when RandR is followed
    WaylandOutputs m_outputs;         // Wayland: the outputs' changes
    std::vector<Cover> m_covers;
    std::vector<backend::Rect> m_seen;  // SystemMonitors() as last read
    bool m_check = false;               // SDL told of a display, or a cover moved
    unsigned long m_screenName = 0;     // X11: the RandR monitor of the program's screen
    int64_t m_sdlCatchesUpBy = 0;       // Wayland: an output SDL has not told of yet, until then
};

}  // namespace sdl
