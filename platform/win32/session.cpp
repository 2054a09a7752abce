// The run on Windows: the command line's conventions, the window that
// stands for the screen, the preview's host, and pacing.
#include "platform/win32/shim.h"

#include <mmsystem.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace w16::session {

namespace {

::HWND g_previewHost = nullptr;
::HWND g_configureParent = nullptr;
::HWND g_screenWindow = nullptr;
std::string g_commandLine;

// What WinMain is given: the command line after the program's name (quoted
// or not) and the blanks that follow it.
const char* AfterProgramName(const char* line)
{
    const char* p = line ? line : "";
    if (*p == '"') {
        p++;
        while (*p && *p != '"') p++;
        if (*p == '"') p++;
    } else {
        while (*p && *p != ' ' && *p != '\t') p++;
    }
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

// "/x:NUMBER", "/x NUMBER", "-x:NUMBER" or "-x NUMBER" for the letter x
// (either case): the window, NULL when the text is another.
::HWND WindowAfterSwitch(const std::string& text, char letter)
{
    if (text.size() < 4 || (text[0] != '/' && text[0] != '-')) return nullptr;
    if (std::tolower(static_cast<unsigned char>(text[1])) != letter) return nullptr;
    if (text[2] != ':' && text[2] != ' ') return nullptr;
    const char* digits = text.c_str() + 3;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return nullptr;
    char* end = nullptr;
    unsigned long long value = std::strtoull(digits, &end, 10);
    if (*end != '\0' || value == 0) return nullptr;
    return reinterpret_cast<::HWND>(static_cast<uintptr_t>(value));
}

void Map(const char* text)
{
    g_previewHost = nullptr;
    g_configureParent = nullptr;
    g_commandLine = text ? text : "";
    if (::HWND parent = WindowAfterSwitch(g_commandLine, 'c'); parent && ::IsWindow(parent)) {
        g_configureParent = parent;
        g_commandLine = g_commandLine.substr(0, 2);
    } else if (::HWND host = WindowAfterSwitch(g_commandLine, 'p'); host && ::IsWindow(host)) {
        g_previewHost = host;
        g_commandLine = "/s";
    }
}

// Pacing: the refreshes keep their own beat, one interval after the one
// the last pass was due at, unless the pass came more than an interval
// late. The wait ends early when input arrives.
LARGE_INTEGER g_frequency{};
int64_t g_nextFrame = 0;
bool g_finePeriod = false;

int64_t NowMicros()
{
    if (g_frequency.QuadPart == 0) ::QueryPerformanceFrequency(&g_frequency);
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<int64_t>(now.QuadPart / g_frequency.QuadPart * 1000000 +
                                now.QuadPart % g_frequency.QuadPart * 1000000 / g_frequency.QuadPart);
}

int MeasureRefreshRate()
{
    ::HDC dc = ::GetDC(nullptr);
    int rate = dc ? ::GetDeviceCaps(dc, VREFRESH) : 0;
    if (dc) ::ReleaseDC(nullptr, dc);
    return rate > 1 ? rate : 60;  // 0 and 1 mean the hardware's default
}

int RefreshRate()
{
    static const int rate = MeasureRefreshRate();
    return rate;
}

}  // namespace

// ProgramCommandLine (session)
const char* ProgramCommandLine()
{
    Map(AfterProgramName(::GetCommandLineA()));
    return g_commandLine.c_str();
}

void MapForTest(const char* text) { Map(text); }

::HWND PreviewHost() { return g_previewHost; }

::HWND ConfigureParent() { return g_configureParent && ::IsWindow(g_configureParent) ? g_configureParent : nullptr; }

::HWND ScreenWindow() { return g_screenWindow && ::IsWindow(g_screenWindow) ? g_screenWindow : nullptr; }

void SetScreenWindow(::HWND hwnd) { g_screenWindow = hwnd; }

::SIZE ScreenSize()
{
    if (g_previewHost) {
        ::RECT r{};
        if (::GetClientRect(g_previewHost, &r)) return {r.right - r.left, r.bottom - r.top};
    }
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

void Start() { ::SetProcessDPIAware(); }

void PaceIdlePass()
{
    if (!g_finePeriod) g_finePeriod = ::timeBeginPeriod(1) == TIMERR_NOERROR;
    ::GdiFlush();
    const int64_t interval = 1000000 / RefreshRate();
    int64_t now = NowMicros();
    const int64_t due = g_nextFrame;
    if (due > now) {
        ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<::DWORD>((due - now + 999) / 1000), QS_ALLINPUT,
                                      MWMO_INPUTAVAILABLE);
        now = NowMicros();
    }
    g_nextFrame = due > 0 && now - due < interval ? due + interval : now + interval;
}

void End()
{
    if (g_finePeriod) ::timeEndPeriod(1);
    g_finePeriod = false;
}

}  // namespace w16::session
