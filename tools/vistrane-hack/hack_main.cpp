// vistrane-hack: the saver, in saver mode, drawing into a window that it is
// given (an idle daemon's, a preview's) or into a window of its own, with
// the settings of vistrane and the command line's options over them. It
// does not end on input: SIGTERM ends it, through the program's own paths,
// with status 0.
#include "platform/afx.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "tools/vistrane-hack/hack_glue.h"
#include "tools/vistrane-hack/hack_options.h"
#include "tools/vistrane-hack/monitor_part.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kExitNoWindow = 1;

// The settings are vistrane's: the program behind an executable called
// "vistrane", here beside this one, reads "vistrane.INI". (Installed for an
// idle daemon this executable is called vistrane too, in a folder of its
// own.)
std::string ProgramPath()
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path dir = ec ? std::filesystem::current_path(ec) : self.parent_path();
    return (dir / "vistrane").string();
}

sdl::Options BackendOptions(const hack::HackOptions& o)
{
    sdl::Options s;
    switch (o.where) {
    case hack::HackOptions::Where::OwnWindow:
        s.target = sdl::Target::Window;
        s.title = "Vistrane";
        break;
    case hack::HackOptions::Where::Window:
        s.target = sdl::Target::Foreign;
        s.window = o.window;
        break;
    case hack::HackOptions::Where::Root:
        s.target = sdl::Target::Foreign;
        s.window = 0;
        break;
    }
    // A window that spans several monitors: the sprite keeps to one.
    s.screenPart = hack::LargestMonitorPart;
    s.scale = o.scale;
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    // Messages name the program as it was started: installed for an idle
    // daemon it is "vistrane".
    std::string invoked = argc > 0 && argv[0] && *argv[0] ? std::filesystem::path(argv[0]).filename().string() : "vistrane-hack";
    std::vector<std::string> args(argv + 1, argv + argc);
    hack::ParsedOptions parsed = hack::ParseHackOptions(args, std::getenv("XSCREENSAVER_WINDOW"), invoked);
    if (!parsed.run) {
        FILE* out = parsed.status == 0 ? stdout : stderr;
        std::fprintf(out, "%s%s", parsed.status == 0 ? "" : (invoked + ": ").c_str(), parsed.message.c_str());
        if (!parsed.message.empty() && parsed.message.back() != '\n') std::fputc('\n', out);
        return parsed.status;
    }

    // --display is an X display: SDL, and Xlib for another program's
    // window, take it from the environment.
    if (parsed.options.display) {
        setenv("DISPLAY", parsed.options.display->c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    sdl::SetOptions(BackendOptions(parsed.options));
    std::string program = ProgramPath();
    SetModuleFileNameOverride(program.c_str());
    hack::OverrideSettings(parsed.options);
    hack::InstallHackGlue(parsed.options.fps, parsed.options.speed);

    std::string saverMode = "/s";
    std::vector<char*> programArgs = {program.data(), saverMode.data()};
    int status = AfxWinMain(static_cast<int>(programArgs.size()), programArgs.data());
    hack::RemoveHackGlue();
    if (!sdl::StartProblem().empty()) {
        std::fprintf(stderr, "%s: %s\n", invoked.c_str(), sdl::StartProblem().c_str());
        return kExitNoWindow;
    }
    return status;
}
