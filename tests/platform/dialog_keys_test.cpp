// The dialog's keyboard: Tab, Shift+Tab, the arrows, the space bar and
// Return in a dialog laid out as the configuration dialog is (a disabled
// edit, a push button, a group of two auto radio buttons whose group runs
// on over the check boxes and push buttons to the next WS_GROUP). A table
// that runs
// against the layer on Linux (the headless dialog script presses the keys)
// and, in the Windows build, against the system's dialog manager (the keys
// come through its input queue, one a timer tick).
#ifdef _WIN32
#include "platform/win.h"
#include "tests/support/system_input.h"

#include <gtest/gtest.h>
#else
#include "platform/user/dialog_input.h"
#include "tests/platform/layer_fixture.h"
#endif

#include <string>
#include <vector>

namespace vistrane_test {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr int kPath = 1000, kChange = 1001, kBouncing = 1004, kWandering = 1005, kFast = 1007, kReverse = 1008;
constexpr int kFrame = 0xFFFF;  // the group box's id, as GetDlgCtrlID gives it

const DialogItemTemplate kItems[] = {
    {"EDIT", kPath, "", 13, 15, 157, 13, kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED},
    {"BUTTON", kChange, "Change...", 126, 31, 44, 14, kChild | WS_TABSTOP},
    {"BUTTON", kBouncing, "Bouncing", 12, 70, 52, 10, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kWandering, "Wandering", 12, 83, 53, 10, kChild | BS_AUTORADIOBUTTON},
    {"BUTTON", kFast, "Fast", 101, 72, 35, 10, kChild | BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kReverse, "Auto Reverse", 101, 86, 57, 10, kChild | BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 190, 6, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 190, 23, 50, 14, kChild | WS_TABSTOP},
    {"BUTTON", kFrame, "Motion", 6, 56, 69, 45, kChild | BS_GROUPBOX},
    {"STATIC", 0xFFFF, "Vistrane", 186, 65, 59, 8, kChild | SS_CENTER | WS_GROUP},
};
const DialogTemplate kTemplate = {740, nullptr, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                  0, 0, 253, 106, "Keys", "MS Sans Serif", 8, kItems, std::size(kItems)};

struct Stroke {
    int vk;
    bool shift = false;
};
const Stroke kTab{VK_TAB}, kShiftTab{VK_TAB, true}, kUp{VK_UP}, kDown{VK_DOWN}, kLeft{VK_LEFT}, kRight{VK_RIGHT},
    kSpace{VK_SPACE}, kReturn{VK_RETURN};

struct Row {
    const char* what;
    int bouncing, wandering;  // the radio buttons' check states when the row starts
    std::vector<Stroke> keys;
    int focus;  // where the keys took the focus
    int wantBouncing, wantWandering;
    std::vector<int> clicked;  // the BN_CLICKED the dialog heard, in order
};

// What the dialog saw in a row, until Escape ended it.
struct Outcome {
    int focus = 0;
    int bouncing = -1, wandering = -1;
    std::vector<int> clicked;
};

// Every row runs in the one dialog (a dialog of the system's takes a
// second or two to come and go under wine): Escape ends a row; the next
// starts from its own check states with the focus on "Change...", as the
// dialog opens.
const std::vector<Row>* g_rows = nullptr;
std::vector<Outcome> g_outcomes;
#ifdef _WIN32
size_t g_next = 0;  // the next key of the row to press
#endif

int FocusId(HWND dlg)
{
#ifdef _WIN32
    (void)dlg;
    return GetDlgCtrlID(GetFocus());
#else
    return GetDlgCtrlID(user::DialogFocus(dlg));
#endif
}

#ifdef _WIN32
void Press(const Stroke& k)
{
    if (k.shift) test_support::SystemKey(VK_SHIFT, true);
    test_support::SystemKey(k.vk, true);
    test_support::SystemKey(k.vk, false);
    if (k.shift) test_support::SystemKey(VK_SHIFT, false);
}
#endif

const Row& Current() { return (*g_rows)[g_outcomes.size() - 1]; }

// The checks of the row that starts (as DoDataExchange sets them when the
// dialog opens).
void StartRow(HWND dlg)
{
    g_outcomes.emplace_back();
    SendDlgItemMessage(dlg, kBouncing, BM_SETCHECK, static_cast<WPARAM>(Current().bouncing), 0);
    SendDlgItemMessage(dlg, kWandering, BM_SETCHECK, static_cast<WPARAM>(Current().wandering), 0);
#ifdef _WIN32
    g_next = 0;
#endif
}

BOOL KeysProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        StartRow(dlg);
#ifdef _WIN32
        // The input of one key is all in the queue before the next tick
        // (timers come after input).
        SetTimer(dlg, 1, 40, nullptr);
#endif
        return TRUE;
#ifdef _WIN32
    case WM_TIMER:
        if (g_next < Current().keys.size()) Press(Current().keys[g_next++]);
        else if (g_next++ == Current().keys.size()) Press({VK_ESCAPE});
        return TRUE;
#endif
    case WM_COMMAND: {
        int id = LOWORD(static_cast<DWORD>(wParam));
        if (id == IDCANCEL) {
            Outcome& o = g_outcomes.back();
            o.focus = FocusId(dlg);
            o.bouncing = static_cast<int>(SendDlgItemMessage(dlg, kBouncing, BM_GETCHECK, 0, 0));
            o.wandering = static_cast<int>(SendDlgItemMessage(dlg, kWandering, BM_GETCHECK, 0, 0));
            if (g_outcomes.size() == g_rows->size()) {
                EndDialog(dlg, IDCANCEL);
            } else {
                StartRow(dlg);
                SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, kChange)), TRUE);
            }
        } else if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED) {
            g_outcomes.back().clicked.push_back(id);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

#ifndef _WIN32
const char* ScriptLine(const Stroke& k)
{
    switch (k.vk) {
    case VK_TAB: return k.shift ? "shift-tab" : "tab";
    case VK_UP: return "up";
    case VK_DOWN: return "down";
    case VK_LEFT: return "left";
    case VK_RIGHT: return "right";
    case VK_SPACE: return "space";
    case VK_RETURN: return "enter";
    default: return "?";
    }
}
#endif

std::vector<Outcome> RunRows(const std::vector<Row>& rows)
{
    g_rows = &rows;
    g_outcomes.clear();
#ifndef _WIN32
    Fresh();
    std::vector<std::string> script;
    for (const Row& r : rows) {
        for (const Stroke& k : r.keys) script.push_back(ScriptLine(k));
        script.push_back("escape");
    }
    std::string error;
    EXPECT_TRUE(headless::SetDialogScript(script, &error)) << error;
#endif
    EXPECT_EQ(DialogBoxIndirectParam(GetModuleHandle(nullptr), &kTemplate, nullptr, KeysProc, 0), IDCANCEL);
    g_rows = nullptr;
    return g_outcomes;
}

std::string Ids(const std::vector<int>& ids)
{
    std::string s;
    for (int id : ids) s += (s.empty() ? "" : " ") + std::to_string(id);
    return "{" + s + "}";
}

TEST(DialogKeys, TabArrowsAndSpace)
{
    const std::vector<Row> rows = {
        /* 0 */ {"opened: the first tab stop (the edit is disabled); Return presses the default button", 1, 0, {kReturn},
                 kChange, 1, 0, {IDOK}},
        /* 1 */ {"Tab: into the group at its checked button", 1, 0, {kTab}, kBouncing, 1, 0, {}},
        /* 2 */ {"Tab: into the group at Wandering, checked", 0, 1, {kTab}, kWandering, 0, 1, {}},
        /* 3 */ {"Tab: past a group with nothing checked", 0, 0, {kTab}, kFast, 0, 0, {}},
        /* 4 */ {"Down: to Wandering, checked", 1, 0, {kTab, kDown}, kWandering, 0, 1, {kWandering}},
        /* 5 */ {"Right: as Down", 1, 0, {kTab, kRight}, kWandering, 0, 1, {kWandering}},
        /* 6 */ {"Up: back to Bouncing, checked", 0, 1, {kTab, kUp}, kBouncing, 1, 0, {kBouncing}},
        /* 7 */ {"Left: as Up", 0, 1, {kTab, kLeft}, kBouncing, 1, 0, {kBouncing}},
        /* 8 */ {"Down twice: on to the check box of the same group, unchecked", 1, 0, {kTab, kDown, kDown}, kFast, 0, 1,
                 {kWandering}},
        /* 9 */ {"Up from Bouncing: round to the group's last control", 1, 0, {kTab, kUp}, kFrame, 1, 0, {}},
        /* 10 */ {"Space on the checked radio button: it stays checked", 1, 0, {kTab, kSpace}, kBouncing, 1, 0, {kBouncing}},
        /* 11 */ {"Space on a check box: a click", 1, 0, {kTab, kTab, kSpace}, kFast, 1, 0, {kFast}},
        /* 12 */ {"Space on a push button: a click", 1, 0, {kSpace}, kChange, 1, 0, {kChange}},
        /* 13 */ {"Tab round every tab stop", 1, 0, {kTab, kTab, kTab, kTab, kTab, kTab}, kChange, 1, 0, {}},
        /* 14 */ {"Down, then Tab out and Tab round: the group at Wandering", 1, 0,
                  {kTab, kDown, kTab, kTab, kTab, kTab, kTab, kTab}, kWandering, 0, 1, {kWandering}},
        /* 15 */ {"Shift+Tab: the tab stop before, round the start", 1, 0, {kShiftTab}, IDCANCEL, 1, 0, {}},
        /* 16 */ {"Shift+Tab into the group: at its checked button", 0, 1, {kTab, kTab, kShiftTab}, kWandering, 0, 1, {}},
        /* 17 */ {"Return on a push button that Tab reached: that button", 1, 0, {kTab, kShiftTab, kReturn}, kChange, 1, 0,
                  {kChange}},
        /* 18 */ {"Return on a check box: the default button", 1, 0, {kTab, kTab, kReturn}, kFast, 1, 0, {IDOK}},
        /* 19 */ {"Return after Tab went on past the push buttons: the default button", 1, 0,
                  {kTab, kTab, kTab, kTab, kTab, kTab, kTab, kReturn}, kBouncing, 1, 0, {IDOK}},
    };
    std::vector<Outcome> outcomes = RunRows(rows);
    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t i = 0; i < rows.size(); i++) {
        const Row& r = rows[i];
        const Outcome& got = outcomes[i];
        std::string where = "row " + std::to_string(i) + ": " + r.what;
        EXPECT_EQ(got.focus, r.focus) << where;
        EXPECT_EQ(got.bouncing, r.wantBouncing) << where;
        EXPECT_EQ(got.wandering, r.wantWandering) << where;
        EXPECT_EQ(Ids(got.clicked), Ids(r.clicked)) << where;
    }
}

}  // namespace
}  // namespace vistrane_test
