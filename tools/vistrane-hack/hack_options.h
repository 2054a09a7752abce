// vistrane-hack's command line: where it draws, the display, the settings
// it lays over those of vistrane.INI for the run, and the speed
// (hack_options.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hack {

// The range of --speed.
constexpr double kMinSpeed = 0.25;
constexpr double kMaxSpeed = 4.0;

struct HackOptions {
    enum class Where {
        OwnWindow,  // a window of its own: neither --window-id nor --root, or --window after --root
        Window,     // the X window `window`: --window-id, or --root with XSCREENSAVER_WINDOW
        Root,       // the root window: --root without XSCREENSAVER_WINDOW
    };
    Where where = Where::OwnWindow;
    unsigned long window = 0;
    std::optional<std::string> display;  // --display: the X display to use instead of $DISPLAY
    std::optional<std::string> film;     // "Film" "Name"
    std::optional<bool> bouncing;        // "Config" "Bouncing"
    std::optional<bool> fast;            // "Config" "Fast"
    std::optional<bool> autoReverse;     // "Config" "AutoReverse"
    bool fps = false;                    // frames per second in a corner
    double speed = 1.0;                  // the film's frame period is divided by this for the run
    int scale = 0;                       // --scale: each pixel as scale x scale (1 to 8); 0: not given
};

struct ParsedOptions {
    bool run = false;     // false: end with `status`, after printing `message`
    int status = 0;       // 0 after --help or --version, 2 after a usage error
    std::string message;  // the help or version (to standard output) or the error (to standard error)
    HackOptions options;
};

// args without the program's name; program is the name it was started by
// (the help and the version name it). xscreensaverWindow is the value of
// XSCREENSAVER_WINDOW (NULL when it is not set), which --root draws into:
// the window an idle daemon gives its screen savers.
//
// Every option may be written with one dash or two (-root, --root), as
// idle daemons pass them. The options that daemons and the X toolkit pass
// to every screen saver are taken: --display, --window, --root,
// --window-id, --fps and --no-fps act (of --root and --window, and of
// --fps and --no-fps, the last one given counts); the others (-mono,
// -install, -visual V, -delay N, -geometry G, -fg C, ...) mean nothing
// here and are ignored.
ParsedOptions ParseHackOptions(const std::vector<std::string>& args, const char* xscreensaverWindow,
                               const std::string& program = "vistrane-hack");

// An X window's identifier: decimal, or hexadecimal after "0x"; nonzero and
// at most 32 bits.
std::optional<unsigned long> ParseWindowId(const std::string& text);

// The settings that the options give, laid over the settings file for the
// run (SetProfileOverride); those not given still come from the file.
void OverrideSettings(const HackOptions& options);

}  // namespace hack
