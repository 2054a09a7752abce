// motion_reference: the saver's motion trace on the headless backend with
// the random numbers of the Microsoft C library, whose rand the Windows
// build draws from (this one's is the GNU C library's, another sequence).
// With the same screen, film and settings the Windows build's trace must be
// the same, step for step and bit for bit (tests/windows/motion_test.sh).
//
//   motion_reference WIDTH HEIGHT SETTINGS_FOLDER MS
//
// runs "vistrane /s" for MS milliseconds of virtual time with the settings
// of SETTINGS_FOLDER/vistrane.INI and writes each step's trace to standard
// output.
#include "app/saver_app.h"
#include "display/motion_random.h"
#include "platform/backend/headless/headless.h"
#include "platform/trace/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The Microsoft C library's rand, never seeded: a linear congruential
// generator of 32 bits whose draws are bits 16 to 30.
uint32_t g_state = 1;

int MicrosoftRand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: motion_reference WIDTH HEIGHT SETTINGS_FOLDER MS\n");
        return 2;
    }
    headless::SetScreenSize(std::atoi(argv[1]), std::atoi(argv[2]));
    setenv("VISTRANE_WINDIR", argv[3], 1);
    SetModuleFileNameOverride("vistrane");
    g_pfnMotionRand = MicrosoftRand;
    trace::SetSink([](const std::string& line) { std::fputs((line + "\n").c_str(), stdout); });
    trace::SetChannels(trace::Motion);
    headless::EndAt(static_cast<uint32_t>(std::atoi(argv[4])));
    char name[] = "vistrane";
    char saver[] = "/s";
    char* args[] = {name, saver, nullptr};
    int status = AfxWinMain(2, args);
    trace::SetChannels(0);
    return status;
}
