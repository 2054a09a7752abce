// vistrane-hack's command line.
#include "tools/vistrane-hack/hack_options.h"
#include "platform/win.h"

#include <CLI/CLI.hpp>

#include <cstdint>

namespace hack {

namespace {

constexpr int kExitUsage = 2;

// The long options that an idle daemon may pass with one dash.
const char* const kLongNames[] = {"root",      "window-id", "film",         "bouncing",        "wandering", "fast",
                                  "no-fast",   "fps",       "auto-reverse", "no-auto-reverse", "help"};

std::string WithTwoDashes(const std::string& arg)
{
    if (arg.size() < 3 || arg[0] != '-' || arg[1] == '-') return arg;
    std::string name = arg.substr(1, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 1);
    for (const char* known : kLongNames)
        if (name == known) return "-" + arg;
    return arg;
}

}  // namespace

std::optional<unsigned long> ParseWindowId(const std::string& text)
{
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<unsigned long>(value);
}

ParsedOptions ParseHackOptions(const std::vector<std::string>& args, const char* xscreensaverWindow)
{
    ParsedOptions out;
    CLI::App app{"vistrane-hack: the Vistrane screen saver drawing into a window it is given, for an idle daemon; "
                 "its settings are those of vistrane, and these options override them for the run"};
    app.name("vistrane-hack");
    std::string windowId;
    bool root = false, bouncing = false, wandering = false, fast = false, noFast = false, autoReverse = false,
         noAutoReverse = false;
    std::string film;
    auto* windowOpt = app.add_option("--window-id", windowId, "draw into the X window ID (decimal or 0x hexadecimal)");
    app.add_flag("--root", root, "draw into the window named by $XSCREENSAVER_WINDOW, else the root window");
    auto* filmOpt = app.add_option("--film", film, "the film to play, instead of the settings' [Film] Name");
    auto* bouncingOpt = app.add_flag("--bouncing", bouncing, "straight lines, turning at the edges");
    auto* wanderingOpt = app.add_flag("--wandering", wandering, "curves that turn at random");
    bouncingOpt->excludes(wanderingOpt);
    auto* fastOpt = app.add_flag("--fast", fast, "animate as fast as the display shows pictures");
    fastOpt->excludes(app.add_flag("--no-fast", noFast, "animate at the film's own rate"));
    auto* reverseOpt = app.add_flag("--auto-reverse", autoReverse, "mirror the sprite while it travels leftwards");
    reverseOpt->excludes(app.add_flag("--no-auto-reverse", noAutoReverse, "never mirror the sprite"));
    app.add_flag("--fps", out.options.fps, "show the frames per second in the lower left corner");
    app.footer("Without --window-id or --root it opens a window of its own (q or Escape closes it). It does not end "
               "on input: SIGTERM ends it, with status 0.");

    std::vector<std::string> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(WithTwoDashes(*it));
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out.message = app.help();
        return out;
    } catch (const CLI::ParseError& e) {
        out.status = kExitUsage;
        out.message = std::string(e.what()) + "\nRun with --help for the options.";
        return out;
    }

    HackOptions& o = out.options;
    if (windowOpt->count() > 0) {
        auto id = ParseWindowId(windowId);
        if (!id) {
            out.status = kExitUsage;
            out.message = "--window-id: \"" + windowId + "\" is not a window's identifier (decimal, or 0x hexadecimal)";
            return out;
        }
        o.where = HackOptions::Where::Window;
        o.window = *id;
    } else if (root) {
        if (xscreensaverWindow && *xscreensaverWindow) {
            auto id = ParseWindowId(xscreensaverWindow);
            if (!id) {
                out.status = kExitUsage;
                out.message = std::string("XSCREENSAVER_WINDOW: \"") + xscreensaverWindow + "\" is not a window's identifier";
                return out;
            }
            o.where = HackOptions::Where::Window;
            o.window = *id;
        } else {
            o.where = HackOptions::Where::Root;
        }
    }
    if (filmOpt->count() > 0) o.film = film;
    if (bouncing) o.bouncing = true;
    if (wandering) o.bouncing = false;
    if (fast) o.fast = true;
    if (noFast) o.fast = false;
    if (autoReverse) o.autoReverse = true;
    if (noAutoReverse) o.autoReverse = false;
    out.run = true;
    return out;
}

void OverrideSettings(const HackOptions& o)
{
    if (o.film) SetProfileOverride("Film", "Name", o.film->c_str());
    if (o.bouncing) SetProfileOverride("Config", "Bouncing", *o.bouncing ? "1" : "0");
    if (o.fast) SetProfileOverride("Config", "Fast", *o.fast ? "1" : "0");
    if (o.autoReverse) SetProfileOverride("Config", "AutoReverse", *o.autoReverse ? "1" : "0");
}

}  // namespace hack
