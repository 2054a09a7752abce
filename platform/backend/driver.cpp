// The process's driver: created on first use, stopped by Shutdown.
#include "platform/backend/backend.h"
#include "platform/kernel/kernel.h"
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace backend {

namespace {

Driver* g_driver = nullptr;
DialogDriver* g_dialogs = nullptr;

// The trace's "t" is the layer's clock: 0 until the backend starts, then
// the backend's own (virtual on the headless backend).
uint32_t LayerClock() { return g_driver ? static_cast<uint32_t>(g_driver->NowMicros() / 1000) : 0; }

const bool g_clockSet = (trace::SetClock(LayerClock), true);

}  // namespace

Driver& Get()
{
    if (!g_driver) {
        g_driver = CreateDriver();
        bool ok = g_driver->Start();
        if (!ok) {
            VTRACE(trace::Window, "BackendStart").Str("warn", "the backend could not start").Bool("result", false);
        }
    }
    return *g_driver;
}

bool Started() { return g_driver != nullptr; }

// From the first reset or stop on, the trace keeps the layer's clock, which
// reads 0 while no driver runs: events between a reset and the next start
// are stamped alike in every run, not with the time since the process's
// first event.
void Shutdown()
{
    trace::SetClock(LayerClock);
    if (!g_driver) return;
    g_driver->Stop();
    delete g_driver;
    g_driver = nullptr;
}

// Nothing of the program is left to run: no destructors, no exit handlers
// (SDL is already shut, or was never started), only the streams flushed.
void CannotOpenDisplay(const std::string& reason)
{
    VTRACE(trace::Window, "CannotOpenDisplay").Str("reason", reason);
    std::fprintf(stderr, "%s: cannot open a display: %s\n", program_invocation_short_name, reason.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

void LostDisplay(const std::string& reason)
{
    VTRACE(trace::Window, "LostDisplay").Str("reason", reason);
    std::fprintf(stderr, "%s: lost the display: %s\n", program_invocation_short_name, reason.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

// The title is string 57344 (the framework's AFX_IDS_APP_TITLE).
std::string ProgramClass()
{
    constexpr UINT kTitle = 0xE000;
    char text[MAX_PATH];
    std::string name;
    if (LoadString(GetModuleHandle(nullptr), kTitle, text, sizeof text) > 0) {
        name = text;
    } else {
        char module[MAX_PATH];
        GetModuleFileName(nullptr, module, sizeof module);
        if (GetFileTitle(module, text, sizeof text) == 0) name = text;
    }
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.empty() ? "vistrane" : name;
}

const IconImage* ProgramIcon() { return user::ProgramIconImage(); }

void SetDialogDriver(DialogDriver* driver) { g_dialogs = driver; }
DialogDriver* GetDialogDriver() { return g_dialogs; }

}  // namespace backend
