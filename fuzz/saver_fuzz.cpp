// Fuzz target: the whole saver on the headless backend. The input is an
// input script (the simulator's), a line "--", one byte of settings (bit 0
// Fast, bit 1 Bouncing, bit 2 AutoReverse) and a film file. The saver runs
// with that film and those settings on a small screen for at most three
// seconds of virtual time while the script's input arrives.
#include "app/saver_app.h"
#include "app/saver_flags.h"
#include "display/saver_wnd.h"
#include "platform/backend/headless/headless.h"
#include "res/resources.h"
#include "tools/vistrane-sim/input_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

extern CSaverApp theApp;

namespace {

constexpr uint32_t kRunMs = 3000;

void RemoveFolder();

const std::string& Folder()
{
    static const std::string dir = [] {
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string d = std::string(shm) + "/vistrane-saver-fuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    // Registered once the name is made, so that it runs before the name goes.
    static const int removal = std::atexit(RemoveFolder);
    (void)removal;
    return dir;
}

// The folder goes with the process, so that runs leave nothing behind.
void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t split = all.find("\n--\n");
    std::string script = all.substr(0, split);
    std::string rest = split == std::string::npos ? std::string() : all.substr(split + 4);
    int settings = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
    std::string film = rest.empty() ? std::string() : rest.substr(1);

    const std::string& dir = Folder();
    Write(dir + "/film.kfm", film);
    Write(dir + "/vistrane.INI", "[Film]\nName=" + dir + "/film.kfm\n[Config]\nFast=" + std::to_string(settings & 1) +
                                     "\nBouncing=" + std::to_string((settings >> 1) & 1) +
                                     "\nAutoReverse=" + std::to_string((settings >> 2) & 1) + "\n");

    // A fresh program on a fresh layer, as at a process's start.
    headless::Reset();
    headless::SetScreenSize(200, 150);
    RegisterModuleResources(SaverResources());
    theApp.m_pMainWnd = nullptr;
    theApp.m_msgCur = MSG{};
    theApp.m_pFilm = nullptr;
    theApp.m_filmInfo = FilmInfo{};
    g_bBouncing = g_bAutoReverse = g_bFast = 0;
    CSaverWnd::s_bFirstPosition = FALSE;
    CSaverWnd::s_ptFirst = POINT{0, 0};
    setenv("VISTRANE_WINDIR", dir.c_str(), 1);
    SetModuleFileNameOverride((dir + "/vistrane").c_str());

    std::istringstream in(script);
    sim::InputScript events = sim::ParseInputScript(in, "fuzz");
    for (auto& e : events.events)
        if (e.atMs > kRunMs) e.atMs = kRunMs;
    sim::QueueInput(events.events);
    headless::EndAt(kRunMs);

    std::string program = dir + "/vistrane", cmd = "/s";
    char* argv[] = {program.data(), cmd.data(), nullptr};
    AfxWinMain(2, argv);
    if (theApp.m_pFilm) abort();  // ExitInstance deletes the film
    return 0;
}
