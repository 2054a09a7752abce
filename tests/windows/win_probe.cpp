// win_probe: the Windows end-to-end tests' helper, another program beside
// the saver that looks at it through the system's own calls.
//
//   win_probe host W H MS FILE   a window of client size W x H; writes
//                                "hwnd N" to FILE, then after MS ms its
//                                child's size ("child W H"), then grows to
//                                3/2 of its size and writes the sizes again
//                                ("grown W H child W H"), then destroys
//                                itself ("destroyed")
//   win_probe dialog TITLE       waits (5 s) for the top-level window of
//                                that title; prints "client W H units W H
//                                owner N": its client size, the size of
//                                253 x 106 dialog units in a dialog of
//                                the same font, its owner
//   win_probe control TITLE ID   prints the screen rectangle "X Y W H" of
//                                the dialog's control ID
//   win_probe text TITLE ID      prints the control's text
//   win_probe click TITLE ID     posts the button a click (BM_CLICK)
//   win_probe display N X Y W H  moves monitor N (1, 2, ...: \\.\DISPLAYN) to
//                                X, Y at W x H, or detaches it when W is
//                                0, as the system's display settings do
//                                (the system then sends WM_DISPLAYCHANGE)
//   win_probe monitors           prints each monitor "X Y W H", the
//                                primary first
//
// Exit status 0, or 1 when the window is not there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND) return 1;  // the child covers it
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Pump(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

int Host(int width, int height, DWORD ms, const char* file)
{
    FILE* out = fopen(file, "w");
    if (!out) return 1;
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VistraneProbeHost";
    RegisterClassA(&wc);
    RECT frame{0, 0, width, height};
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    AdjustWindowRect(&frame, style, FALSE);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "Vistrane preview host", style | WS_VISIBLE, 40, 40,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!host) return 1;
    fprintf(out, "hwnd %llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(host)));
    fflush(out);
    Pump(ms);
    HWND child = GetWindow(host, GW_CHILD);
    if (child) {
        RECT c{};
        GetClientRect(child, &c);
        fprintf(out, "child %ld %ld\n", c.right, c.bottom);
        SetWindowPos(host, nullptr, 0, 0, (frame.right - frame.left) * 3 / 2, (frame.bottom - frame.top) * 3 / 2,
                     SWP_NOMOVE | SWP_NOZORDER);
        Pump(1000);
        RECT r{};
        GetClientRect(child, &r);
        RECT h{};
        GetClientRect(host, &h);
        fprintf(out, "grown %ld %ld child %ld %ld\n", h.right, h.bottom, r.right, r.bottom);
    } else {
        fprintf(out, "no child\n");
    }
    fflush(out);
    DestroyWindow(host);
    fprintf(out, "destroyed\n");
    fclose(out);
    Pump(200);
    return 0;
}

INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The pixels of 253 x 106 dialog units in a dialog of this program with the
// saver's dialog font (8-point "MS Sans Serif"): what the system makes of
// the template's units, found apart from the saver.
RECT DialogUnits()
{
    WORD t[64] = {};
    size_t n = 0;
    DWORD style = WS_POPUP | DS_SETFONT;
    t[n++] = LOWORD(style);
    t[n++] = HIWORD(style);
    n += 2;          // extended style
    t[n++] = 0;      // no controls
    n += 2;          // x, y
    t[n++] = 253;
    t[n++] = 106;
    n += 3;          // no menu, the dialog class, no caption
    t[n++] = 8;      // point size
    for (const char* f = "MS Sans Serif"; *f; f++) t[n++] = static_cast<WORD>(*f);
    t[n++] = 0;
    RECT units{0, 0, 253, 106};
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<DLGTEMPLATE*>(t), nullptr,
                                             QuietDialog, 0);
    if (dialog) {
        MapDialogRect(dialog, &units);
        DestroyWindow(dialog);
    }
    return units;
}

int Display(int n, int x, int y, int width, int height)
{
    char device[32];
    snprintf(device, sizeof device, "\\\\.\\DISPLAY%d", n);
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsExA(device, ENUM_CURRENT_SETTINGS, &mode, 0) && width > 0) return 1;
    mode.dmFields = DM_POSITION | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPosition = {x, y};
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    if (ChangeDisplaySettingsExA(device, &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr) != DISP_CHANGE_SUCCESSFUL)
        return 1;
    return ChangeDisplaySettingsExA(nullptr, nullptr, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM primaryPass)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(monitor, &info);
    bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    if (primary == (primaryPass != 0)) {
        const RECT& r = info.rcMonitor;
        printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return TRUE;
}

HWND WaitForWindow(const char* title)
{
    for (int i = 0; i < 500; i++) {
        if (HWND w = FindWindowA(nullptr, title)) return w;
        Sleep(10);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    SetProcessDPIAware();  // the monitors' real pixels
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "display" && argc == 7)
        return Display(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
    if (what == "monitors" && argc == 2) {
        EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 1);
        EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
        return 0;
    }
    if (what == "host" && argc == 6) return Host(atoi(argv[2]), atoi(argv[3]), static_cast<DWORD>(atoi(argv[4])), argv[5]);
    if ((what == "dialog" && argc == 3) || ((what == "control" || what == "text" || what == "click") && argc == 4)) {
        HWND dialog = WaitForWindow(argv[2]);
        if (!dialog) return 1;
        if (what == "dialog") {
            RECT client{}, units = DialogUnits();
            GetClientRect(dialog, &client);
            printf("client %ld %ld units %ld %ld owner %llu\n", client.right, client.bottom, units.right, units.bottom,
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetWindow(dialog, GW_OWNER))));
            return 0;
        }
        HWND control = GetDlgItem(dialog, atoi(argv[3]));
        if (!control) return 1;
        if (what == "click") return PostMessageA(control, BM_CLICK, 0, 0) ? 0 : 1;
        if (what == "text") {
            // WM_GETTEXT itself: GetWindowText does not ask a control of
            // another program for its text.
            char text[1024] = "";
            DWORD_PTR copied = 0;
            SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                                &copied);
            printf("%s\n", text);
            return 0;
        }
        RECT r{};
        GetWindowRect(control, &r);
        printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    fprintf(stderr, "usage: win_probe host W H MS FILE | dialog TITLE | control|text|click TITLE ID | display N X Y W H | monitors\n");
    return 2;
}
