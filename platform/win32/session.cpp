// The run on Windows: the command line's conventions, the window that
// stands for the screen, the preview's host, the display's scale, and
// pacing.
#include "platform/win32/scale.h"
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

// The display's scale, found on first use (0: not yet).
int g_scale = 0;

void Map(const char* text)
{
    g_scale = 0;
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

// The dots per inch of the monitor the screen is on: GetDpiForMonitor
// (Windows 8.1 and later, and wine, which answers its LogPixels setting),
// else the system's (the screen context's LOGPIXELSX), which is what a
// system-aware program is given on earlier Windows.
unsigned ScreenDpi()
{
    ::HMONITOR monitor = g_previewHost ? ::MonitorFromWindow(g_previewHost, MONITOR_DEFAULTTOPRIMARY)
                                       : ::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(::HMONITOR, int, UINT*, UINT*);
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    if (::HMODULE shcore = ::LoadLibraryA("shcore.dll")) {
        auto get = As<GetDpiForMonitorFn>(::GetProcAddress(shcore, "GetDpiForMonitor"));
        UINT x = 0, y = 0;
        if (get && monitor && get(monitor, kEffectiveDpi, &x, &y) == S_OK && x > 0) return x;
    }
    ::HDC dc = ::GetDC(nullptr);
    int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 0;
    if (dc) ::ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<unsigned>(dpi) : scale::kBaseDpi;
}

// The program is told the monitors' real pixels, so that the system does
// not enlarge (and smooth) its window itself: per monitor where the
// system knows that, else for the system's DPI. The manifest asks the
// same; these calls fail harmlessly once it has.
void BecomeDpiAware()
{
    using SetContextFn = BOOL(WINAPI*)(HANDLE);   // Windows 10 1703 and later
    using SetAwarenessFn = HRESULT(WINAPI*)(int);  // Windows 8.1 and later
    const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
    constexpr int kPerMonitorAware = 2;
    if (auto set = As<SetContextFn>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext"))) {
        if (set(perMonitorV2) || ::GetLastError() == ERROR_ACCESS_DENIED) return;
    }
    if (::HMODULE shcore = ::LoadLibraryA("shcore.dll")) {
        if (auto set = As<SetAwarenessFn>(::GetProcAddress(shcore, "SetProcessDpiAwareness"))) {
            HRESULT hr = set(kPerMonitorAware);
            if (hr == S_OK || hr == E_ACCESSDENIED) return;
        }
    }
    ::SetProcessDPIAware();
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

int Scale()
{
    if (g_scale == 0) {
        const char* setting = std::getenv("VISTRANE_SCALE");
        g_scale = scale::FromSetting(setting);
        if (g_scale == 0) g_scale = scale::ForDpi(ScreenDpi());
    }
    return g_scale;
}

::SIZE DeviceScreenSize()
{
    if (g_previewHost) {
        ::RECT r{};
        if (::GetClientRect(g_previewHost, &r)) return {r.right - r.left, r.bottom - r.top};
    }
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

::SIZE ScreenSize()
{
    ::SIZE device = DeviceScreenSize();
    int s = Scale();
    return {device.cx / s, device.cy / s};
}

void Start() { BecomeDpiAware(); }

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
