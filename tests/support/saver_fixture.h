// Running the program's own objects in a test: the state of a fresh process
// before each run (the layer, the application object, the flags, the first
// cursor position, the C library's generator), a settings folder, films
// written by the film writer, and the program's start-up with a command
// line.
#pragma once

#include "app/saver_app.h"
#include "app/saver_flags.h"
#include "display/motion_random.h"
#include "display/sprite_wnd.h"
#include "film/film_writer.h"
#include "platform/backend/headless/headless.h"
#include "res/resources.h"
#include "tests/film/film_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace vistrane_test {

using nlohmann::json;

// Everything a run of the program changes, back to how a new process
// starts. The resources are registered again, as the application object's
// construction did.
inline void FreshProgram(int width, int height)
{
    headless::Reset();
    headless::SetScreenSize(width, height);
    RegisterModuleResources(SaverResources());
    theApp.m_pMainWnd = nullptr;
    theApp.m_msgCur = MSG{};
    if (theApp.m_pFilm) delete theApp.m_pFilm;
    theApp.m_pFilm = nullptr;
    theApp.m_filmInfo = FilmInfo{};
    g_bBouncing = g_bAutoReverse = g_bFast = 0;
    CSaverWnd::s_bFirstPosition = FALSE;
    CSaverWnd::s_ptFirst = POINT{0, 0};
    g_pfnMotionRand = motion_random::LibraryRand;
    g_pfnAnimateHook = nullptr;
    std::srand(1);  // the generator as an unseeded program finds it
}

// A film whose every pixel shows a colour other than black: frames of
// random values over a 256-entry table without black.
inline std::vector<uint8_t> ColourfulFilm(int cx, int cy, int frames, unsigned seed = 1)
{
    film_writer::FilmDesc d = film_test::RandomFilm(8, cx, cy, frames, seed);
    d.rate = film_writer::FilmRate{0, 10, 0};  // 100 ms
    return film_writer::WriteFilm(d);
}

class SaverTest : public ::testing::Test {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override
    {
        FreshProgram(kWidth, kHeight);
        setenv("VISTRANE_WINDIR", dir.path().c_str(), 1);
        // The executable's name gives the settings file's: vistrane.INI.
        SetModuleFileNameOverride((dir.path() + "/bin/vistrane").c_str());
    }
    void TearDown() override
    {
        trace::SetChannels(0);
        trace::SetSink(nullptr);
        SetModuleFileNameOverride(nullptr);
        unsetenv("VISTRANE_WINDIR");
        FreshProgram(kWidth, kHeight);
    }

    void Settings(const std::string& text) { WriteFile(dir.Path("vistrane.INI"), text); }
    // Writes the film and names it in the settings, with the other lines.
    std::string UseFilm(const std::vector<uint8_t>& image, const std::string& config = "")
    {
        std::string path = dir.Path("film.kfm");
        WriteFile(path, std::string(image.begin(), image.end()));
        Settings("[Film]\nName=" + path + "\n[Config]\n" + config);
        return path;
    }

    // The framework's start-up with these arguments (none: an empty command
    // line); returns the exit code.
    static int Run(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {"vistrane"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        return AfxWinMain(static_cast<int>(argv.size()), argv.data());
    }

    // The start of a run without its message loop: the start-up's first
    // half, for tests that act on the running saver from outside.
    static BOOL Start(const std::string& cmdLine = "/s")
    {
        std::vector<std::string> all = {"vistrane", cmdLine};
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        theApp.InitFromArguments(static_cast<int>(argv.size()), argv.data());
        return theApp.InitInstance();
    }
    // Ends a run begun with Start as a signal would, through the program's
    // own paths; returns the exit code.
    static int Finish()
    {
        headless::RequestEnd();
        return theApp.Run();
    }
    static CSpriteWnd* Sprite() { return static_cast<CSpriteWnd*>(theApp.m_pMainWnd); }

    // Events of the channels while it lives.
    struct Watch : film_test::TraceWatch {
        explicit Watch(uint32_t channels) : film_test::TraceWatch(channels) {}
        std::vector<json> Of(const std::string& fn) const
        {
            std::vector<json> out;
            for (const auto& e : Events())
                if (e["fn"] == fn) out.push_back(e);
            return out;
        }
        size_t Count(const std::string& fn) const { return Of(fn).size(); }
        // WM_CLOSE posted by the program, not by the end of the run (a
        // RequestEnd, as for a signal, right before it).
        std::vector<json> ClosesPosted() const
        {
            std::vector<json> out;
            const auto& events = Events();
            for (size_t i = 0; i < events.size(); i++) {
                const json& e = events[i];
                bool endOfRun = i > 0 && events[i - 1]["fn"] == "RequestEnd";
                if (e["fn"] == "PostMessage" && e["msg"] == "WM_CLOSE" && !endOfRun) out.push_back(e);
            }
            return out;
        }
    };

    TempDir dir;
};

}  // namespace vistrane_test
