// vistrane-hack's command line: where it draws and which settings it lays
// over those of vistrane.INI for the run (hack_options.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hack {

struct HackOptions {
    enum class Where {
        OwnWindow,  // a window of its own (neither --window-id nor --root)
        Window,     // the X window `window`: --window-id, or --root with XSCREENSAVER_WINDOW
        Root,       // the root window: --root without XSCREENSAVER_WINDOW
    };
    Where where = Where::OwnWindow;
    unsigned long window = 0;
    std::optional<std::string> film;  // "Film" "Name"
    std::optional<bool> bouncing;     // "Config" "Bouncing"
    std::optional<bool> fast;         // "Config" "Fast"
    std::optional<bool> autoReverse;  // "Config" "AutoReverse"
    bool fps = false;                 // frames per second in a corner
};

struct ParsedOptions {
    bool run = false;     // false: end with `status`, after printing `message`
    int status = 0;       // 0 after --help, 2 after a usage error
    std::string message;  // the help (to standard output) or the error (to standard error)
    HackOptions options;
};

// args without the program's name. xscreensaverWindow is the value of
// XSCREENSAVER_WINDOW (NULL when it is not set), which --root draws into:
// the window an idle daemon gives its screen savers. Options may also be
// written with one dash (-root, -window-id ID), as such daemons pass them.
ParsedOptions ParseHackOptions(const std::vector<std::string>& args, const char* xscreensaverWindow);

// An X window's identifier: decimal, or hexadecimal after "0x"; nonzero and
// at most 32 bits.
std::optional<unsigned long> ParseWindowId(const std::string& text);

// The settings that the options give, laid over the settings file for the
// run (SetProfileOverride); those not given still come from the file.
void OverrideSettings(const HackOptions& options);

}  // namespace hack
