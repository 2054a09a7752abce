// vistrane-sim: runs the saver program itself on the headless backend, on a
// screen of any size and a virtual clock, with the settings vistrane would
// use; writes a trace, screenshots and an animated GIF of the run.
#include "app/saver_app.h"
#include "app/saver_flags.h"
#include "app/unusable_film.h"
#include "display/sprite_wnd.h"
#include "platform/afx.h"
#include "platform/backend/headless/headless.h"
#include "platform/trace/trace.h"
#include "res/version_info.h"
#include "tools/vistrane-sim/gif_movie.h"
#include "tools/vistrane-sim/input_script.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitUsage = 2;
// Bounds each side in ParseScreen and is quoted in its error message.
constexpr int kMaxScreenSide = 16384;
constexpr uint32_t kDefaultRunMs = 10000;  // without --ticks or --time
constexpr uint32_t kAfterLastInputMs = 1000;
// Integer division: 16666 microseconds.
constexpr uint64_t kMicrosPerRefresh = 1000000 / 60;  // the headless display's 60 Hz

// An empty optional means that the option was not given, which main() tells apart from any value.
// width and height are not bound to an option: ParseScreen fills them from the text of --screen.
struct Options {
    int width = 1024;
    int height = 768;
    std::optional<std::string> windir;
    std::string cmdLine = "/s";
    std::optional<long long> ticks;
    std::optional<long long> timeMs;
    std::optional<std::string> input;
    std::optional<std::string> traceFile;
    std::optional<std::string> channels;
    std::optional<std::string> shot;
    std::optional<std::string> shotsDir;
    std::optional<std::string> gif;
    std::optional<std::string> dialog;
};

// Returns the status, so that main() can print and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "vistrane-sim: %s\n", message.c_str());
    return kExitUsage;
}

// The program as vistrane: an executable called "vistrane", here beside the
// simulator, which makes its settings file "vistrane.INI".
std::string ProgramPath()
{
    // Should the link not be readable, the current folder stands in for the program's own.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path dir = ec ? std::filesystem::current_path(ec) : self.parent_path();
    return (dir / "vistrane").string();
}

// What happens at every tick: the picture of the tick before is complete,
// the count goes up, and the run ends after the last tick asked for.
struct Ticks {
    long long limit = 0;  // 0: no limit
    long long count = 0;
    // When the latest tick began; its picture is recorded later, under this time.
    uint32_t lastMs = 0;
    std::optional<std::string> shotsDir;
    sim::GifMovie* gif = nullptr;
    // The first failure. Record() does nothing once it is set, and main() reports it after the
    // run, since the hook has no way to return an error.
    std::string error;

    // The picture after tick n, as drawn.
    void Record(long long n, uint32_t atMs)
    {
        if (!error.empty()) return;
        if (shotsDir) {
            char name[32];
            std::snprintf(name, sizeof name, "tick-%05lld.png", n);
            std::string path = *shotsDir + "/" + name;
            if (!headless::SaveDrawnPng(path)) error = path + ": cannot be written";
        }
        if (gif) {
            int w = 0, h = 0;
            const uint32_t* pixels = headless::DrawnPixels(&w, &h);
            gif->AddFrame(pixels, atMs, &error);
        }
    }
};
// Global because the animate hook is a plain function that gets no pointer to data of ours.
Ticks g_ticks;

// Runs at the start of a tick, so tick n is recorded by call n + 1 and the last one by main().
// With a limit of 3, the second and third calls record ticks 1 and 2, and main() records tick 3
// after the program has ended.
void OnAnimate(CSpriteWnd*)
{
    uint32_t now = headless::NowMs();
    if (g_ticks.count == 0) unusable_film::Report();
    if (g_ticks.count > 0) g_ticks.Record(g_ticks.count, g_ticks.lastMs);
    g_ticks.count++;
    g_ticks.lastMs = now;
    if (g_ticks.limit > 0 && g_ticks.count == g_ticks.limit) {
        headless::RequestEnd();
    } else if (g_ticks.count == 1 && g_ticks.limit > 1 && g_bFast && !theApp.m_pFilm) {
        // In fast mode without a film the sprite window is never animated
        // again: each idle pass is one refresh of a black screen. Those
        // passes are the ticks, so the run ends after the rest of them.
        uint64_t restMicros = static_cast<uint64_t>(g_ticks.limit - 1) * kMicrosPerRefresh;
        // The largest --ticks comes to about 16.7 billion ms, more than the 32-bit clock holds, so
        // the sum is made in 64 bits and capped.
        headless::EndAt(static_cast<uint32_t>(std::min<uint64_t>(now + (restMicros + 999) / 1000, UINT32_MAX)));
    }
}

// Five digits at most keep std::stoi within int. "0x768" and "20000x100" match the pattern but
// fail the range check; the outputs are then already written, so the caller must go by the result.
bool ParseScreen(const std::string& text, int* width, int* height)
{
    std::smatch m;
    static const std::regex kSize("([0-9]{1,5})x([0-9]{1,5})");
    if (!std::regex_match(text, m, kSize)) return false;
    *width = std::stoi(m[1]);
    *height = std::stoi(m[2]);
    return *width >= 1 && *height >= 1 && *width <= kMaxScreenSide && *height <= kMaxScreenSide;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"vistrane-sim: runs the saver on a screen in memory and a virtual clock, with the settings that "
                 "vistrane would use, and shows what it does"};
    Options o;
    std::string screen = "1024x768";
    app.add_option("--screen", screen, "screen size WIDTHxHEIGHT (default 1024x768)");
    app.add_option("--windir", o.windir, "folder of vistrane.INI (as VISTRANE_WINDIR); default: the folder vistrane uses");
    app.add_option("--cmdline", o.cmdLine, "the program's command line, as one argument (default \"/s\")");
    // Starts at 1 because a limit of 0 means "no limit" in Ticks.
    auto* ticks = app.add_option("--ticks", o.ticks, "end after N animation ticks (the first one drawn at the start counts)")
                      ->check(CLI::Range(1LL, 1000000000LL));
    // The upper bound stays below UINT32_MAX, so the cast to the 32-bit clock further down loses
    // nothing.
    auto* time = app.add_option("--time", o.timeMs, "end after MS milliseconds of virtual time")->check(CLI::Range(0LL, 4000000000LL));
    ticks->excludes(time);
    app.add_option("--input", o.input, "input script: lines \"AT_MS move DX DY\", \"AT_MS moveto X Y\", \"AT_MS key NAME\", "
                                       "\"AT_MS button left|right|middle\", \"AT_MS deactivate\"");
    app.add_option("--trace", o.traceFile, "write the trace to FILE (all channels unless --channels)");
    app.add_option("--channels", o.channels, "trace channels, comma separated, or \"all\"");
    app.add_option("--shot", o.shot, "save the screen at the end as a PNG");
    app.add_option("--shots", o.shotsDir, "save the screen after every tick as DIR/tick-NNNNN.png");
    app.add_option("--gif", o.gif, "write the run as an animated GIF");
    app.add_option("--dialog", o.dialog, "configuration dialog script: lines \"click ID\", \"choose PATH\", "
                                         "\"cancel-chooser\", \"ok\", \"cancel\", \"escape\", and the keys \"enter\", "
                                         "\"tab\", \"shift-tab\", \"up\", \"down\", \"left\", \"right\", \"space\"");
    app.set_version_flag("--version", "vistrane-sim " VISTRANE_VERSION " (" VISTRANE_DATE ")", "say the version and end");
    app.footer("Without --ticks or --time the run lasts 10 s of virtual time, or until 1 s after the last scripted input "
               "when that is later. The exit status is the program's; the simulator's own errors give 2.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the error. Help and version give 0; any other
        // code of the library becomes the simulator's own 2.
        return app.exit(e) == 0 ? 0 : kExitUsage;
    }
    if (!ParseScreen(screen, &o.width, &o.height))
        return Fail("--screen takes WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxScreenSide) + ", not \"" + screen + "\"");

    // The script is read and checked before the shots folder, the trace or the GIF is made, so a
    // malformed line leaves none of them behind.
    std::vector<sim::InputEvent> input;
    if (o.input) {
        std::ifstream in(*o.input);
        if (!in) return Fail(*o.input + ": cannot be read");
        sim::InputScript script = sim::ParseInputScript(in, *o.input);
        if (!script.error.empty()) return Fail(script.error);
        input = std::move(script.events);
    }
    if (o.shotsDir) {
        std::error_code ec;
        std::filesystem::create_directories(*o.shotsDir, ec);
        // create_directories returns false for a folder that already exists, so its result is no
        // test of failure; the error code and the second look are.
        if (ec || !std::filesystem::is_directory(*o.shotsDir)) return Fail(*o.shotsDir + ": not a folder that can be made");
    }

    // The layer from its start, on a screen of this size.
    headless::Reset();
    headless::SetScreenSize(o.width, o.height);
    if (o.dialog) {
        std::string error;
        if (!headless::LoadDialogScript(*o.dialog, &error)) return Fail(error);
    }
    SetModuleFileNameOverride(ProgramPath().c_str());
    // The 1 lets --windir win over a VISTRANE_WINDIR already in the environment.
    if (o.windir) setenv("VISTRANE_WINDIR", o.windir->c_str(), 1);
    if (o.traceFile && !trace::SetFile(o.traceFile->c_str()))
        return Fail(*o.traceFile + ": cannot be written: " + std::strerror(errno));
    // --channels counts even without --trace, while --trace alone turns all channels on.
    if (o.channels) trace::SetChannels(trace::ParseChannels(*o.channels));
    else if (o.traceFile) trace::SetChannels(trace::All);

    // Declared here because g_ticks keeps a pointer to it for the whole run.
    sim::GifMovie gif;
    std::string error;
    if (o.gif && !gif.Open(*o.gif, o.width, o.height, &error)) return Fail(error);
    g_ticks.limit = o.ticks.value_or(0);
    g_ticks.shotsDir = o.shotsDir;
    g_ticks.gif = o.gif ? &gif : nullptr;
    g_pfnAnimateHook = OnAnimate;

    sim::QueueInput(input);
    // With --ticks alone no end time is set here, and OnAnimate ends the run. CLI11 has already
    // refused --ticks together with --time.
    if (o.timeMs) {
        headless::EndAt(static_cast<uint32_t>(*o.timeMs));
    } else if (!o.ticks) {
        uint32_t last = 0;
        for (const auto& e : input) last = std::max(last, e.atMs);
        // A last input at 9500 ms ends the run at 10500; one at 3000 leaves it at 10000. The
        // maximum is taken over all events, so their order in the script does not matter.
        headless::EndAt(std::max(kDefaultRunMs, input.empty() ? 0 : last + kAfterLastInputMs));
    }

    // The program, with its command line as the one argument.
    std::string program = ProgramPath();
    // The pointers lead into program and o.cmdLine, which must live and keep their size until
    // AfxWinMain returns.
    std::vector<char*> args = {program.data(), o.cmdLine.data()};
    int status = AfxWinMain(static_cast<int>(args.size()), args.data());
    // The virtual time at which the run ended, kept for the GIF, whose last frame is shown until
    // then.
    uint32_t endMs = headless::NowMs();
    g_pfnAnimateHook = nullptr;

    // The picture after the last tick.
    if (g_ticks.count > 0) g_ticks.Record(g_ticks.count, g_ticks.lastMs);
    if (!g_ticks.error.empty()) return Fail(g_ticks.error);
    if (o.gif) {
        // A run can end before its first tick, for example with --time 0; the GIF then gets the
        // screen as it stands, from time 0, as its one frame.
        if (g_ticks.count == 0) {
            int w = 0, h = 0;
            gif.AddFrame(headless::DrawnPixels(&w, &h), 0, &error);
        }
        // GifMovie holds a frame back until it knows how long to show it, so the last one is
        // written by Close().
        if (!error.empty() || !gif.Close(endMs, &error)) return Fail(error);
    }
    // Taken from the final screen whether or not a tick happened, unlike the pictures of --shots.
    if (o.shot && !headless::SaveDrawnPng(*o.shot)) return Fail(*o.shot + ": cannot be written");
    trace::SetFile(nullptr);
    return status;
}
