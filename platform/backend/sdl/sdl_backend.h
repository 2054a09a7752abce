// The SDL backend's own interface: where it shows the program's window
// (set before the layer starts; vistrane uses the defaults) and why it
// could not start.
#pragma once

#include "platform/backend/backend.h"

#include <functional>
#include <string>
#include <vector>

namespace sdl {

enum class Target {
    // A borderless window over the whole display, with the keyboard, the
    // mouse and the cursor: the saver as the program runs it.
    FullScreen,
    // An ordinary resizable window of its own, `width` × `height`, titled
    // `title`; the window is the screen and follows its size.
    Window,
    // Inside the X window `window` that another program made (0: the root
    // window), through a child window of the same size that follows it; the
    // window is the screen.
    Foreign,
};

struct Options {
    Target target = Target::FullScreen;
    // FullScreen: the display whose whole screen the window covers (0: the
    // primary).
    int display = 0;
    // Foreign: the X window's identifier.
    unsigned long window = 0;
    // Foreign: the part of the window that is the program's screen, given
    // where the window lies and the X screen's monitors (RandR's, else
    // Xinerama's; the primary first), all in root-window coordinates; the
    // part is in the window's own. The rest of the window is black. Asked
    // again when the window moves or changes size and when the monitors
    // change. None (or an empty part): the whole window.
    using ScreenPart = std::function<backend::Rect(const backend::Rect& window, const std::vector<backend::Rect>& monitors)>;
    ScreenPart screenPart;
    // Window: its first size and its title.
    int width = 640;
    int height = 480;
    std::string title;
    // Each of the program's pixels as scale × scale device pixels (1 to 8);
    // 0: $VISTRANE_SCALE's, else the desktop's (desktop_scale.h).
    int scale = 0;
};

// Outside FullScreen the program gets no input at all: the keyboard, the
// mouse and the focus belong to whoever shows the window (an idle daemon
// watches them and ends the run with SIGTERM), the cursor is neither hidden
// nor moved, and the run ends on SIGTERM or when the window goes (Foreign),
// or when its window is closed or q or Escape is typed in it (Window).
void SetOptions(const Options& options);
const Options& GetOptions();

// Why the last start failed ("there is no window 0x1234", ...); empty when
// it did not fail. It stays after the run, until the next start.
const std::string& StartProblem();

}  // namespace sdl
