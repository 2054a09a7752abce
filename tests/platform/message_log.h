// A recorder of the messages that windows receive and expected sequences
// as tables, for the layer's tests on Linux (layer_fixture.h) and for the
// same tables against the system's own windows in the Windows build.
#pragma once

#include "platform/win.h"
#ifndef _WIN32
#include "platform/user/internal.h"
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vistrane_test {

// Messages that the system sends around the ones the tables hold and that
// the layer leaves out (platform/API.md): in the Windows build the tables
// are compared without them.
inline bool LeftOut(UINT msg)
{
    switch (msg) {
    case 0x0024:  // WM_GETMINMAXINFO
    case 0x007F:  // WM_GETICON
    case 0x0085:  // WM_NCPAINT
    case 0x0088:  // WM_SYNCPAINT
    case 0x000F:  // WM_PAINT
    case 0x003D:  // WM_GETOBJECT
    case 0x0281:  // WM_IME_SETCONTEXT
    case 0x0282:  // WM_IME_NOTIFY
    case 0x0285:  // WM_IME_SELECT
    case 0x031F:  // WM_DWMNCRENDERINGCHANGED
        return true;
    default:
        return false;
    }
}

inline std::string NameOf(UINT msg)
{
#ifndef _WIN32
    return user::MessageName(msg);
#else
    static const struct {
        UINT msg;
        const char* name;
    } kNames[] = {
        {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"}, {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"}, {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"}, {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_QUERYNEWPALETTE, "WM_QUERYNEWPALETTE"},
        {0x0024, "WM_GETMINMAXINFO"}, {0x007F, "WM_GETICON"}, {0x0085, "WM_NCPAINT"}, {0x0281, "WM_IME_SETCONTEXT"},
        {0x0282, "WM_IME_NOTIFY"}, {0x0285, "WM_IME_SELECT"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"}, {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_SYSCHAR, "WM_SYSCHAR"},
    };
    for (const auto& n : kNames)
        if (n.msg == msg) return n.name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", msg);
    return text;
#endif
}

struct Received {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// One expected message: its number and, when checked, its wParam.
struct Expect {
    UINT msg;
    bool checkWParam = false;
    WPARAM wParam = 0;
};
inline Expect W(UINT msg, WPARAM wParam) { return {msg, true, wParam}; }

inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// Answers a message instead of DefWindowProc: return true and set *result.
using Answer = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
inline Answer& Answers()
{
    static Answer answer;
    return answer;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, msg, wParam, lParam});
    LRESULT r = 0;
    if (Answers() && Answers()(hwnd, msg, wParam, lParam, &r)) return r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline std::string Describe(const std::vector<Received>& got)
{
    std::string s;
    for (const auto& r : got) s += "  " + NameOf(r.msg) + " w=" + std::to_string(r.wParam) + "\n";
    return s.empty() ? "  (none)\n" : s;
}

inline std::string Describe(const std::vector<Expect>& want)
{
    std::string s;
    for (const auto& e : want) s += "  " + NameOf(e.msg) + (e.checkWParam ? " w=" + std::to_string(e.wParam) : "") + "\n";
    return s.empty() ? "  (none)\n" : s;
}

// Compares the log with the table and clears it; prints both on a mismatch.
// In the Windows build the messages that the layer leaves out (LeftOut) are
// not compared; on Linux every message is.
inline void ExpectSequence(const std::vector<Expect>& want, const std::string& what)
{
    std::vector<Received> got;
    for (const Received& r : Log()) {
#ifdef _WIN32
        if (LeftOut(r.msg)) continue;
#endif
        got.push_back(r);
    }
    Log().clear();
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); i++)
        same = got[i].msg == want[i].msg && (!want[i].checkWParam || got[i].wParam == want[i].wParam);
    EXPECT_TRUE(same) << what << "\nexpected:\n" << Describe(want) << "received:\n" << Describe(got);
}

// Dispatches what is in the queue now, without waiting.
inline void Pump()
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

inline const char* RecordingClass(UINT style = 0, HCURSOR cursor = nullptr, HBRUSH brush = nullptr)
{
    static std::vector<std::string> names;
    std::string name = "Recording" + std::to_string(style) + "_" + std::to_string(reinterpret_cast<uintptr_t>(cursor)) + "_" +
                       std::to_string(reinterpret_cast<uintptr_t>(static_cast<HGDIOBJ>(brush)));
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = cursor;
    wc.hbrBackground = brush;
    wc.lpszClassName = name.c_str();
    if (!GetClassInfo(nullptr, name.c_str(), nullptr)) RegisterClass(&wc);
    names.push_back(name);
    return names.back().c_str();
}

}  // namespace vistrane_test
