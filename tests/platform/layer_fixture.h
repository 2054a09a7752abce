// A fresh headless layer per test, and a recorder of the messages that
// windows receive, with expected sequences as tables.
#pragma once

#include "platform/backend/headless/headless.h"
#include "platform/afx.h"
#include "platform/gdi/screen.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vistrane_test {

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
    for (const auto& r : got) s += "  " + user::MessageName(r.msg) + " w=" + std::to_string(r.wParam) + "\n";
    return s.empty() ? "  (none)\n" : s;
}

inline std::string Describe(const std::vector<Expect>& want)
{
    std::string s;
    for (const auto& e : want) s += "  " + user::MessageName(e.msg) + (e.checkWParam ? " w=" + std::to_string(e.wParam) : "") + "\n";
    return s.empty() ? "  (none)\n" : s;
}

// Compares the log with the table and clears it; prints both on a mismatch.
inline void ExpectSequence(const std::vector<Expect>& want, const std::string& what)
{
    std::vector<Received> got = Log();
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

// A fresh layer with a screen of 320 × 200.
inline void Fresh()
{
    headless::Reset();
    headless::SetScreenSize(320, 200);
    Log().clear();
}

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fresh();
        Answers() = nullptr;
    }
    void TearDown() override
    {
        Answers() = nullptr;
        headless::Reset();
    }

    // A full-screen top-most pop-up, as the saver makes it.
    HWND MakePopup(UINT classStyle = 0)
    {
        HWND h = CreateWindowEx(WS_EX_TOPMOST, RecordingClass(classStyle), "", WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
        Pump();
        Log().clear();
        return h;
    }
};

}  // namespace vistrane_test
