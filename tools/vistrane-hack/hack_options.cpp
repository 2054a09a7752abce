// vistrane-hack's command line.
#include "tools/vistrane-hack/hack_options.h"
#include "platform/backend/display_scale.h"
#include "platform/win.h"
#include "res/version_info.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace hack {

namespace {

// Turns an argument list into a ParsedOptions and lays the chosen settings over those of the
// settings file. ParseHackOptions works in two passes: it first rewrites the arguments by hand,
// dropping ignored ones and noting where the switches stand whose last use counts, then gives the
// rest to CLI11 and reads the bound variables. Its failures go through UsageError, which leaves
// run false; run becomes true only at the end of a full parse. OverrideSettings is a separate
// step, which main takes before it starts the saver.
constexpr int kExitUsage = 2;

// The long options of this program: its own, and those of the daemons'
// standard set that act here.
const char* const kLongNames[] = {"root", "window",          "window-id", "display", "film",   "bouncing",
                                  "wandering", "fast",       "no-fast",   "fps",     "no-fps", "auto-reverse",
                                  "no-auto-reverse", "autoreverse", "no-autoreverse", "speed", "scale", "version",
                                  "help"};
// Those of them that take the next argument as their value (unless written
// NAME=VALUE).
const char* const kWithValue[] = {"window-id", "display", "film", "speed", "scale"};

// What idle daemons and the X toolkit pass to every screen saver and means
// nothing here: taken, with its value, and ignored.
struct IgnoredOption {
    const char* name;
    // Decides whether the following argument is swallowed too, so a wrong value here would drop a
    // real option or leave a stray value behind.
    bool takesValue;
};
const IgnoredOption kIgnored[] = {
    {"mono", false},     {"install", false},     {"noinstall", false},      {"pair", false},     {"sync", false},
    {"synchronous", false}, {"iconic", false},   {"reverse", false},        {"rv", false},       {"visual", true},
    {"delay", true},     {"geometry", true},     {"fg", true},              {"foreground", true}, {"bg", true},
    {"background", true}, {"bd", true},         {"bordercolor", true},     {"bw", true},        {"borderwidth", true},
    {"fn", true},        {"font", true},         {"name", true},            {"title", true},     {"xrm", true},
    {"xnllanguage", true}, {"selectionTimeout", true},
};
// The X toolkit's switches back, written with a plus.
const char* const kIgnoredPlus[] = {"+rv", "+synchronous"};

template <size_t N>
bool OneOf(const std::string& s, const char* const (&names)[N])
{
    return std::find(std::begin(names), std::end(names), s) != std::end(names);
}

const IgnoredOption* FindIgnored(const std::string& name)
{
    for (const IgnoredOption& o : kIgnored)
        if (name == o.name) return &o;
    return nullptr;
}

// An option's name without its dashes and value: "-root" and "--root" give
// "root", "--speed=2" gives "speed"; anything that is not an option gives "".
std::string OptionName(const std::string& arg)
{
    // A lone "-" is too short and gives "", and "--" gives "" because nothing follows its dashes.
    // The first '=' cannot lie before start, so eq - start does not wrap: "--speed=2" has start 2
    // and eq 7, which leaves five characters.
    if (arg.size() < 2 || arg[0] != '-') return "";
    size_t start = arg[1] == '-' ? 2 : 1;
    size_t eq = arg.find('=');
    return arg.substr(start, eq == std::string::npos ? std::string::npos : eq - start);
}

std::string IgnoredList()
{
    std::string list;
    for (const IgnoredOption& o : kIgnored) {
        if (!list.empty()) list += ", ";
        list += std::string("-") + o.name + (o.takesValue ? " X" : "");
    }
    for (const char* plus : kIgnoredPlus) list += std::string(", ") + plus;
    return list;
}

ParsedOptions UsageError(const std::string& message)
{
    // run keeps its default of false, so main prints the message to standard error and ends with
    // this status.
    ParsedOptions out;
    out.status = kExitUsage;
    out.message = message + "\nRun with --help for the options.";
    return out;
}

}  // namespace

std::optional<unsigned long> ParseWindowId(const std::string& text)
{
    // A bare "0x" is too short to count as hexadecimal; it is read as decimal and refused at the
    // 'x'.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    // Eight hexadecimal or ten decimal digits are enough for 32 bits, and the limit keeps the
    // 64-bit sum below from overflowing. Leading zeros count as digits, so "0x000000001" is
    // refused.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        // For "0x1f" value goes from 0 to 1, then to 1 * 16 + 15 = 31.
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    // Ten decimal digits can still exceed 32 bits, as 4294967296 does. Zero is refused as well,
    // since main's BackendOptions passes window 0 for the root window.
    if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<unsigned long>(value);
}

ParsedOptions ParseHackOptions(const std::vector<std::string>& args, const char* xscreensaverWindow,
                               const std::string& program)
{
    // The daemons' ignored options go; every option of ours gets two
    // dashes, and a value of its own is joined to it ("--film=-a.kfm"), so
    // that a value is never taken for an option. Of --root and --window,
    // and of --fps and --no-fps, the last one counts.
    std::vector<std::string> kept;
    // Positions in args, with -1 for a switch that was not given, so that one given alone compares
    // as later than its absent counterpart.
    long lastRoot = -1, lastWindow = -1, lastFps = -1, lastNoFps = -1;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        if (OneOf(arg, kIgnoredPlus)) continue;
        std::string name = OptionName(arg);
        bool joined = arg.find('=') != std::string::npos;
        // "-delay 5" drops two arguments, "-delay=5" only one. The value is skipped unseen, so it
        // is not taken for an option even if it starts with a dash.
        if (const IgnoredOption* ignored = FindIgnored(name)) {
            if (ignored->takesValue && !joined) {
                if (i + 1 == args.size()) return UsageError(arg + " needs a value");
                i++;
            }
            continue;
        }
        // Unknown arguments go on exactly as typed, so that the error listing the unexpected ones
        // shows them in the user's own spelling.
        if (name.empty() || !OneOf(name, kLongNames)) {
            kept.push_back(arg);
            continue;
        }
        // Taken before a joined value moves i on, so the position is that of the option itself.
        long at = static_cast<long>(i);
        if (name == "root") lastRoot = at;
        if (name == "window") lastWindow = at;
        if (name == "fps") lastFps = at;
        if (name == "no-fps") lastNoFps = at;
        // Two dashes are needed because CLI11 reads "-fps" as a group of one-letter options.
        // "-speed" followed by "2" becomes "--speed=2"; as the last argument it stays "--speed",
        // and CLI11 reports the missing value.
        std::string option = "--" + arg.substr(arg[1] == '-' ? 2 : 1);
        if (OneOf(name, kWithValue) && !joined && i + 1 < args.size()) option += "=" + args[++i];
        kept.push_back(option);
    }

    ParsedOptions out;
    CLI::App app{program + ": the Vistrane screen saver drawing into a window it is given, for an idle daemon; "
                 "its settings are those of vistrane, and these options override them for the run"};
    app.name(program);
    // Arguments that are not expected are listed below, in the order given.
    app.allow_extras();
    app.set_version_flag("--version", program + " " VISTRANE_VERSION " (" VISTRANE_DATE ")", "say the version and end");
    std::string windowId, display, film;
    bool root = false, window = false, bouncing = false, wandering = false, fast = false, noFast = false,
         autoReverse = false, noAutoReverse = false, fps = false, noFps = false;
    auto* windowOpt = app.add_option("--window-id", windowId, "draw into the X window ID (decimal or 0x hexadecimal)");
    app.add_flag("--root", root, "draw into the window named by $XSCREENSAVER_WINDOW, else the root window");
    app.add_flag("--window", window, "draw into a window of its own (the default; after --root it counts instead)");
    auto* displayOpt = app.add_option("--display", display, "the X display to draw on, instead of $DISPLAY");
    auto* filmOpt = app.add_option("--film", film, "the film to play, instead of the settings' [Film] Name");
    auto* bouncingOpt = app.add_flag("--bouncing", bouncing, "straight lines, turning at the edges");
    auto* wanderingOpt = app.add_flag("--wandering", wandering, "curves that turn at random");
    // Giving both options of an excluding pair makes the parse throw, which ends as a usage error.
    // The assignments after the parse therefore need no order of precedence within these pairs.
    bouncingOpt->excludes(wanderingOpt);
    auto* fastOpt = app.add_flag("--fast", fast, "animate as fast as the display shows pictures");
    fastOpt->excludes(app.add_flag("--no-fast", noFast, "animate at the film's own rate"));
    // Also spelt as one word, as the settings' key "AutoReverse" is.
    auto* reverseOpt =
        app.add_flag("--auto-reverse,--autoreverse", autoReverse, "mirror the sprite while it travels leftwards");
    reverseOpt->excludes(app.add_flag("--no-auto-reverse,--no-autoreverse", noAutoReverse, "never mirror the sprite"));
    app.add_option("--speed", out.options.speed,
                   "play the film this many times as fast as its own rate, 0.25 to 4 (default 1; no effect with --fast)")
        ->check(CLI::Validator(
            [](std::string& value) {
                // Zero lies outside the range, so it stands for every unreadable value: stod
                // throwing leaves it at 0, and trailing text sets it back. "2x" is read as 2 with
                // used at 1 of 2 characters, and so is refused.
                double speed = 0;
                try {
                    size_t used = 0;
                    speed = std::stod(value, &used);
                    if (used != value.size()) speed = 0;
                } catch (const std::exception&) {
                }
                // CLI11 takes an empty string from a validator as success and other text as the
                // error message. A NaN fails both comparisons and is refused too.
                return speed >= kMinSpeed && speed <= kMaxSpeed ? std::string()
                                                                 : "\"" + value + "\" is not a speed from 0.25 to 4";
            },
            "0.25 to 4"));
    // Kept as text so that backend::ParseScale alone decides what a scale is, after the parse.
    std::string scale;
    auto* scaleOpt = app.add_option("--scale", scale,
                                    "draw each of the saver's pixels as N x N pixels, 1 to 8 (default: $VISTRANE_SCALE, else "
                                    "the desktop's scale)");
    app.add_flag("--fps", fps, "show the frames per second in the lower left corner");
    app.add_flag("--no-fps", noFps, "do not show them (the last of --fps and --no-fps counts)");
    app.footer("Every option may be written with one dash. Without --window-id or --root it opens a window of its "
               "own (q or Escape closes it). It does not end on input: SIGTERM ends it, with status 0.\n"
               "Taken and ignored, as idle daemons pass them to every screen saver: " +
               IgnoredList() + ".");

    // CLI11's parse of a vector takes arguments from the back, so it has to be handed them in
    // reverse order.
    std::vector<std::string> reversed(kept.rbegin(), kept.rend());
    try {
        // CallForHelp and CallForVersion are themselves ParseErrors, so their handlers must come
        // first or --help would end as a usage error. Both return with run false and status 0.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out.message = app.help();
        return out;
    } catch (const CLI::CallForVersion& e) {
        out.message = e.what();
        return out;
    } catch (const CLI::ParseError& e) {
        return UsageError(e.what());
    }
    // With extras allowed, CLI11 does not throw for unknown arguments; they have to be collected
    // and refused here.
    std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        std::string list;
        for (const std::string& e : extras) list += " " + e;
        return UsageError(std::string(extras.size() == 1 ? "The following argument was not expected:"
                                                         : "The following arguments were not expected:") +
                          list);
    }

    HackOptions& o = out.options;
    // --window-id wins over --root and --window wherever it stands among the arguments. Without
    // it, "-root -window" compares 0 > 1 and keeps the default own window, while "-window -root"
    // compares 1 > 0 and goes on to the environment variable.
    if (windowOpt->count() > 0) {
        auto id = ParseWindowId(windowId);
        if (!id) return UsageError("--window-id: \"" + windowId + "\" is not a window's identifier (decimal, or 0x hexadecimal)");
        o.where = HackOptions::Where::Window;
        o.window = *id;
    } else if (root && lastRoot > lastWindow) {
        // An empty variable is treated like an unset one and means the root window, but one that
        // holds an unreadable identifier is an error, not a reason to fall back.
        if (xscreensaverWindow && *xscreensaverWindow) {
            auto id = ParseWindowId(xscreensaverWindow);
            if (!id) return UsageError(std::string("XSCREENSAVER_WINDOW: \"") + xscreensaverWindow + "\" is not a window's identifier");
            o.where = HackOptions::Where::Window;
            o.window = *id;
        } else {
            o.where = HackOptions::Where::Root;
        }
    }
    if (scaleOpt->count() > 0) {
        std::optional<int> n = backend::ParseScale(scale);
        if (!n) return UsageError("--scale: \"" + scale + "\" is not a scale from 1 to 8");
        o.scale = *n;
    }
    // count() tells an option that was given from one left out. The optionals of those left out
    // stay empty, which is how OverrideSettings knows to leave the file's value alone.
    if (displayOpt->count() > 0) o.display = display;
    if (filmOpt->count() > 0) o.film = film;
    if (bouncing) o.bouncing = true;
    if (wandering) o.bouncing = false;
    if (fast) o.fast = true;
    if (noFast) o.fast = false;
    if (autoReverse) o.autoReverse = true;
    if (noAutoReverse) o.autoReverse = false;
    // For "--fps --no-fps" the test is 0 > 1, so nothing is shown. The flag itself is tested as
    // well, because CLI11 also accepts "--fps=false".
    o.fps = fps && lastFps > lastNoFps;
    // Set only once nothing can fail any more; every earlier return leaves it false.
    out.run = true;
    return out;
}

void OverrideSettings(const HackOptions& o)
{
    if (o.film) SetProfileOverride("Film", "Name", o.film->c_str());
    // The condition asks whether the option was given, not whether it is true: --wandering holds
    // false and must still write "0" over the file's value.
    if (o.bouncing) SetProfileOverride("Config", "Bouncing", *o.bouncing ? "1" : "0");
    if (o.fast) SetProfileOverride("Config", "Fast", *o.fast ? "1" : "0");
    if (o.autoReverse) SetProfileOverride("Config", "AutoReverse", *o.autoReverse ? "1" : "0");
}

}  // namespace hack
