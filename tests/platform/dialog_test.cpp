// The dialog manager: dialogs made from templates, their controls' states,
// the keys and buttons that end them, and the headless dialog script.
// Each test states the Windows behaviour it checks.
#include "tests/platform/layer_fixture.h"

#include "platform/user/dialog_input.h"

namespace vistrane_test {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// A small dialog with every kind of control the layer knows: two radio
// groups, check boxes, a default button that is not IDOK, a hidden and a
// disabled edit.
const DialogItemTemplate kItems[] = {
    /* 0 */ {"EDIT", 10, "disabled", 4, 4, 40, 12, kChild | WS_TABSTOP | WS_DISABLED | ES_AUTOHSCROLL},
    /* 1 */ {"BUTTON", 11, "A", 4, 20, 30, 10, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
    /* 2 */ {"BUTTON", 12, "B", 4, 30, 30, 10, kChild | BS_AUTORADIOBUTTON},
    /* 3 */ {"BUTTON", 13, "check", 4, 40, 30, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
    /* 4 */ {"BUTTON", 14, "C", 50, 20, 30, 10, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
    /* 5 */ {"BUTTON", 15, "D", 50, 30, 30, 10, kChild | BS_AUTORADIOBUTTON},
    /* 6 */ {"BUTTON", 16, "three", 50, 40, 30, 10, kChild | WS_TABSTOP | BS_AUTO3STATE},
    /* 7 */ {"BUTTON", 7, "Go", 90, 4, 40, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    /* 8 */ {"BUTTON", IDOK, "OK", 90, 20, 40, 14, kChild | WS_TABSTOP},
    /* 9 */ {"BUTTON", IDCANCEL, "Cancel", 90, 36, 40, 14, kChild | WS_TABSTOP},
    /* 10 */ {"BUTTON", IDC_STATIC, "Frame", 2, 16, 46, 40, kChild | BS_GROUPBOX},
    /* 11 */ {"EDIT", 17, "hidden", 0, 0, 6, 12, WS_CHILD | ES_AUTOHSCROLL},
    /* 12 */ {"STATIC", IDC_STATIC, "Text", 90, 52, 40, 8, kChild | SS_CENTER},
};
const DialogTemplate kTemplate = {700, "TESTDIALOG", WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
                                  10, 20, 140, 64, "Test dialog", "MS Sans Serif", 8, kItems, std::size(kItems)};

// The same dialog without a default push button.
const DialogItemTemplate kPlainItems[] = {
    {"BUTTON", IDOK, "OK", 0, 0, 40, 14, kChild | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 0, 16, 40, 14, kChild | WS_TABSTOP | WS_DISABLED},
};
const DialogTemplate kPlain = {701, nullptr, WS_POPUP | WS_CAPTION, 0, 0, 50, 40, "Plain", nullptr, 0, kPlainItems,
                               std::size(kPlainItems)};

const bool kRegistered = (RegisterDialogTemplates(&kTemplate, 1), RegisterDialogTemplates(&kPlain, 1), true);

// What the dialog's procedure saw, and what it does on WM_COMMAND.
struct Seen {
    std::vector<UINT> messages;
    std::vector<std::pair<int, int>> commands;  // id, notification
    HWND initFocus = nullptr;
    bool controlsAtInit = false;
    std::function<void(HWND, int)> onCommand;  // default: IDOK and IDCANCEL end the dialog
};
Seen* g_seen = nullptr;

BOOL RecordingDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    g_seen->messages.push_back(msg);
    if (msg == WM_INITDIALOG) {
        g_seen->initFocus = reinterpret_cast<HWND>(wParam);
        g_seen->controlsAtInit = GetDlgItem(dlg, 17) != nullptr;
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    int id = LOWORD(static_cast<DWORD>(wParam)), code = HIWORD(static_cast<DWORD>(wParam));
    g_seen->commands.push_back({id, code});
    if (g_seen->onCommand) g_seen->onCommand(dlg, id);
    else if (id == IDOK || id == IDCANCEL) EndDialog(dlg, id);
    return TRUE;
}

class DialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        ASSERT_TRUE(kRegistered);
        g_seen = &seen;
    }
    void TearDown() override
    {
        g_seen = nullptr;
        LayerTest::TearDown();
    }

    int Run(const std::vector<std::string>& script, LPCSTR name = MAKEINTRESOURCE(700), HWND parent = nullptr)
    {
        std::string error;
        EXPECT_TRUE(headless::SetDialogScript(script, &error)) << error;
        return DialogBoxParam(GetModuleHandle(nullptr), name, parent, RecordingDlgProc, 0);
    }

    // A control's state as the layer has it, while the dialog runs.
    static int Check(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0)); }

    Seen seen;
};

// Windows makes the dialog and every control before WM_INITDIALOG, whose
// wParam is the first control that the keyboard reaches; positions go from
// dialog units to pixels with the font's base units (x × cx / 4,
// y × cy / 8, rounded); the dialog shows and is active while it runs, and
// is destroyed when it ends.
TEST_F(DialogTest, MadeFromTheTemplateInOrderThenInitialisedShownAndDestroyed)
{
    HWND during = nullptr;
    seen.onCommand = [&](HWND dlg, int id) {
        during = dlg;
        EXPECT_EQ(GetActiveWindow(), dlg);
        EXPECT_TRUE(IsWindowVisible(dlg));
        EXPECT_EQ(seen.initFocus, GetDlgItem(dlg, 11)) << "the disabled edit is skipped";
        EndDialog(dlg, 42 + id);
    };
    EXPECT_EQ(Run({"ok"}, "testdialog"), 42 + IDOK) << "templates are found by name too, regardless of case";
    EXPECT_TRUE(seen.controlsAtInit);
    EXPECT_FALSE(IsWindow(during));
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), WM_INITDIALOG), 1);

    ASSERT_EQ(headless::DialogsShown().size(), 1u);
    const backend::DialogView& v = headless::DialogsShown()[0];
    EXPECT_EQ(v.caption, "Test dialog");
    // The headless font measures 6 × 13: 140 × 64 units are 210 × 104 pixels at (15, 33).
    EXPECT_EQ(v.rect.left, 15);
    EXPECT_EQ(v.rect.top, 33);
    EXPECT_EQ(v.rect.right - v.rect.left, 210);
    EXPECT_EQ(v.rect.bottom - v.rect.top, 104);
    ASSERT_EQ(v.controls.size(), std::size(kItems));
    for (size_t i = 0; i < std::size(kItems); i++) {
        const DialogItemTemplate& t = kItems[i];
        const backend::DialogControl& c = v.controls[i];
        EXPECT_EQ(c.id, static_cast<int16_t>(t.id)) << "row " << i;
        EXPECT_EQ(c.text, t.text) << "row " << i;
        EXPECT_EQ(c.visible, (t.style & WS_VISIBLE) != 0) << "row " << i;
        EXPECT_EQ(c.enabled, (t.style & WS_DISABLED) == 0) << "row " << i;
        EXPECT_EQ(c.rect.left, (t.x * 6 + 2) / 4) << "row " << i;
        EXPECT_EQ(c.rect.top, (t.y * 13 + 4) / 8) << "row " << i;
        EXPECT_EQ(c.rect.right - c.rect.left, (t.cx * 6 + 2) / 4) << "row " << i;
        EXPECT_EQ(c.rect.bottom - c.rect.top, (t.cy * 13 + 4) / 8) << "row " << i;
    }
    using Kind = backend::DialogControl::Kind;
    EXPECT_EQ(v.controls[0].kind, Kind::Edit);
    EXPECT_EQ(v.controls[1].kind, Kind::RadioButton);
    EXPECT_EQ(v.controls[3].kind, Kind::CheckBox);
    EXPECT_EQ(v.controls[7].kind, Kind::DefaultButton);
    EXPECT_EQ(v.controls[8].kind, Kind::PushButton);
    EXPECT_EQ(v.controls[10].kind, Kind::GroupBox);
    EXPECT_EQ(v.controls[12].kind, Kind::Text);
    EXPECT_EQ(v.controls[12].align, 1);
    EXPECT_EQ(v.focus, 1) << "the first tab stop, radio button A, has the focus";
    EXPECT_FALSE(headless::WindowShown()) << "a dialog is shown by the dialog backend, not on the screen";
}

// BM_SETCHECK on a button without a third state takes 2 (or more) as
// checked, and BM_GETCHECK then gives 1; a 3-state box keeps 2; push
// buttons and edits have no check state.
TEST_F(DialogTest, CheckStates)
{
    struct Row {
        int id;
        WPARAM set;
        int get;
    };
    const Row rows[] = {
        /* 0 */ {13, 1, 1}, /* 1 */ {13, 0, 0}, /* 2 */ {13, 2, 1}, /* 3 */ {13, 7, 1},
        /* 4 */ {11, 1, 1}, /* 5 */ {11, 2, 1}, /* 6 */ {16, 2, 2}, /* 7 */ {16, 9, 2},
        /* 8 */ {16, 0, 0}, /* 9 */ {7, 1, 0},  /* 10 */ {10, 1, 0},
    };
    seen.onCommand = [&](HWND dlg, int) {
        for (size_t i = 0; i < std::size(rows); i++) {
            SendDlgItemMessage(dlg, rows[i].id, BM_SETCHECK, rows[i].set, 0);
            EXPECT_EQ(Check(dlg, rows[i].id), rows[i].get) << "row " << i;
        }
        EndDialog(dlg, IDOK);
    };
    EXPECT_EQ(Run({"ok"}), IDOK);
}

// A click on an auto radio button checks it and clears the other auto
// radio buttons of its group (from a WS_GROUP control to the next one),
// then BN_CLICKED goes to the dialog; an auto check box toggles, an auto
// 3-state box steps 0, 1, 2, 0; a group box takes no click.
TEST_F(DialogTest, ClicksOnAutoButtonsAndRadioGroups)
{
    struct Step {
        const char* action;
        int a, b, check, c, d, three;  // states after the action
    };
    const Step steps[] = {
        /* 0 */ {"click 12", 0, 1, 0, 0, 0, 0},
        /* 1 */ {"click 12", 0, 1, 0, 0, 0, 0},
        /* 2 */ {"click 11", 1, 0, 0, 0, 0, 0},
        /* 3 */ {"click 15", 1, 0, 0, 0, 1, 0},
        /* 4 */ {"click 13", 1, 0, 1, 0, 1, 0},
        /* 5 */ {"click 16", 1, 0, 1, 0, 1, 1},
        /* 6 */ {"click 16", 1, 0, 1, 0, 1, 2},
        /* 7 */ {"click 12", 0, 1, 1, 0, 1, 2},
        /* 8 */ {"click 14", 0, 1, 1, 1, 0, 2},
        /* 9 */ {"click 16", 0, 1, 1, 1, 0, 0},
        /* 10 */ {"click -1", 0, 1, 1, 1, 0, 0},
    };
    std::vector<std::string> script;
    for (const Step& s : steps) script.push_back(s.action);
    script.push_back("ok");
    size_t step = 0;
    HWND dialog = nullptr;
    auto expectStep = [&]() {
        const Step& s = steps[step];
        int got[] = {Check(dialog, 11), Check(dialog, 12), Check(dialog, 13), Check(dialog, 14), Check(dialog, 15), Check(dialog, 16)};
        int want[] = {s.a, s.b, s.check, s.c, s.d, s.three};
        for (size_t i = 0; i < std::size(got); i++) EXPECT_EQ(got[i], want[i]) << "step " << step << " control " << i;
    };
    seen.onCommand = [&](HWND dlg, int id) {
        dialog = dlg;
        if (id == IDOK) {
            // The group box (the last step) sends nothing: its state is checked here.
            expectStep();
            EndDialog(dlg, IDOK);
            return;
        }
        expectStep();
        step++;
    };
    EXPECT_EQ(Run(script), IDOK);
    EXPECT_EQ(step, std::size(steps) - 1);
    std::vector<std::pair<int, int>> want;
    for (size_t i = 0; i + 1 < std::size(steps); i++) want.push_back({std::atoi(steps[i].action + 6), BN_CLICKED});
    want.push_back({IDOK, BN_CLICKED});
    EXPECT_EQ(seen.commands, want);
}

// Escape is the Cancel button and Return the default push button (IDOK
// when the dialog has none), whatever has the focus; the close button is
// WM_CLOSE, which a dialog takes as IDCANCEL; a disabled button takes
// none of these.
TEST_F(DialogTest, KeysAndTheCloseButton)
{
    struct Row {
        LPCSTR dialog;
        const char* action;
        std::vector<std::pair<int, int>> commands;
    };
    const Row rows[] = {
        /* 0 */ {MAKEINTRESOURCE(700), "escape", {{IDCANCEL, BN_CLICKED}}},
        /* 1 */ {MAKEINTRESOURCE(700), "enter", {{7, BN_CLICKED}}},
        /* 2 */ {MAKEINTRESOURCE(700), "close", {{IDCANCEL, BN_CLICKED}}},
        /* 3 */ {MAKEINTRESOURCE(700), "cancel", {{IDCANCEL, BN_CLICKED}}},
        /* 4 */ {MAKEINTRESOURCE(701), "enter", {{IDOK, BN_CLICKED}}},
        /* 5 */ {MAKEINTRESOURCE(701), "close", {}},
        /* 6 */ {MAKEINTRESOURCE(701), "escape", {}},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        seen.commands.clear();
        // Whatever the action, the dialog ends (as Cancel when the script runs out).
        seen.onCommand = [](HWND dlg, int id) { EndDialog(dlg, 100 + id); };
        int result = Run({rows[i].action}, rows[i].dialog);
        EXPECT_EQ(seen.commands, rows[i].commands) << "row " << i;
        if (rows[i].commands.empty()) EXPECT_EQ(result, IDCANCEL) << "row " << i;
        else EXPECT_EQ(result, 100 + rows[i].commands[0].first) << "row " << i;
    }
}

// Hidden and disabled controls keep their text and state and take part in
// GetDlgItem and the text calls; the user cannot click them.
TEST_F(DialogTest, HiddenAndDisabledControls)
{
    seen.onCommand = [&](HWND dlg, int id) {
        if (id != IDOK) return;  // EN_CHANGE from the edit below
        ASSERT_NE(GetDlgItem(dlg, 17), nullptr);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 17)));
        char buffer[5];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(GetDlgItemText(dlg, 17, buffer, sizeof buffer), 4);
        EXPECT_STREQ(buffer, "hidd") << "cut to the buffer";
        std::string long_(300, 'n');
        EXPECT_TRUE(SetDlgItemText(dlg, 17, long_.c_str()));
        EXPECT_EQ(GetWindowTextLength(GetDlgItem(dlg, 17)), 300);
        EXPECT_EQ(GetDlgItem(dlg, 99), nullptr);
        EXPECT_EQ(GetDlgItem(dlg, -1), GetDlgItem(dlg, 0xFFFF)) << "ids are 16-bit words";
        EXPECT_FALSE(user::DialogTyped(dlg, 10, "typed")) << "a disabled edit takes no typing";
        EndDialog(dlg, id);
    };
    EXPECT_EQ(Run({"click 10", "click 17", "click 99", "ok"}), IDOK);
    EXPECT_EQ(seen.commands, (std::vector<std::pair<int, int>>{{IDOK, BN_CLICKED}, {17, EN_CHANGE}}))
        << "a new text of an edit is reported";
    ASSERT_EQ(headless::DialogReports().size(), 3u);
    EXPECT_NE(headless::DialogReports()[0].find("line 1: click 10"), std::string::npos) << headless::DialogReports()[0];
}

// The owner is disabled while its modal dialog runs, and enabled again
// before the dialog goes; the dialog lies relative to it.
TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogRuns)
{
    HWND owner = CreateWindowEx(0, RecordingClass(), "owner", WS_POPUP | WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr, nullptr, nullptr);
    seen.onCommand = [&](HWND dlg, int id) {
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(GetParent(dlg), owner);
        EndDialog(dlg, id);
    };
    EXPECT_EQ(Run({"ok"}, MAKEINTRESOURCE(700), owner), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(headless::DialogsShown().back().rect.left, 115);
    EXPECT_EQ(headless::DialogsShown().back().rect.top, 83);
    EXPECT_EQ(GetActiveWindow(), owner) << "the owner is active again";
}

// The script goes on from one dialog to the next; a dialog that finds it
// empty, or a chooser answer with no chooser open, ends as Cancel with a
// report; so do a quit message and a request to end the run (a signal).
TEST_F(DialogTest, EndsThatTheProgramDidNotAskFor)
{
    ASSERT_TRUE(headless::SetDialogScript({"# two dialogs", "ok", "", "  cancel  "}));
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(700), nullptr, RecordingDlgProc, 0), IDOK);
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(700), nullptr, RecordingDlgProc, 0), IDCANCEL);
    EXPECT_TRUE(headless::DialogReports().empty());

    EXPECT_EQ(Run({}), IDCANCEL);
    ASSERT_EQ(headless::DialogReports().size(), 1u);
    EXPECT_NE(headless::DialogReports()[0].find("ran out"), std::string::npos);

    EXPECT_EQ(Run({"choose /tmp/film.kfm", "ok"}), IDCANCEL);
    ASSERT_EQ(headless::DialogReports().size(), 2u);
    EXPECT_NE(headless::DialogReports()[1].find("no file chooser is open"), std::string::npos);
    EXPECT_EQ(headless::PendingDialogActions(), 1u) << "the rest of the script stays";

    seen.onCommand = [](HWND dlg, int id) {
        if (id == 13) PostQuitMessage(3);
        if (id == 16) headless::RequestEnd();
        if (id == IDOK || id == IDCANCEL) EndDialog(dlg, id);
    };
    EXPECT_EQ(Run({"click 13", "ok"}), IDCANCEL);
    MSG m;
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0)) << "the quit message stays for the program's loop";
    EXPECT_EQ(m.wParam, 3u);
    seen.commands.clear();
    EXPECT_EQ(Run({"click 16", "ok"}), IDCANCEL);
    EXPECT_EQ(seen.commands, (std::vector<std::pair<int, int>>{{16, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));
}

// A dialog that cannot be made or shown returns -1 and leaves no window.
TEST_F(DialogTest, DialogsThatCannotBeMade)
{
    static const DialogItemTemplate badItems[] = {{"NOSUCHCLASS", 1, "", 0, 0, 10, 10, kChild}};
    static const DialogTemplate bad = {702, nullptr, WS_POPUP, 0, 0, 20, 20, "", nullptr, 0, badItems, 1};
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(999), nullptr, RecordingDlgProc, 0), -1);
    EXPECT_EQ(DialogBoxIndirectParam(GetModuleHandle(nullptr), &bad, nullptr, RecordingDlgProc, 0), -1);
    EXPECT_TRUE(seen.messages.empty());
    backend::DialogDriver* driver = backend::GetDialogDriver();
    ASSERT_NE(driver, nullptr) << "the headless backend registers its dialog driver";
    backend::SetDialogDriver(nullptr);
    EXPECT_EQ(DialogBoxIndirectParam(GetModuleHandle(nullptr), &kTemplate, nullptr, RecordingDlgProc, 0), -1);
    backend::SetDialogDriver(driver);
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_EQ(user::TopLevelWindow(), nullptr);
}

// Script lines that are no action are refused with their line number, and
// the script stays as it was.
TEST_F(DialogTest, ScriptLinesThatAreNoAction)
{
    ASSERT_TRUE(headless::SetDialogScript({"ok"}));
    const std::vector<std::string> bad[] = {
        {"clik 3"}, {"click"}, {"click 3x"}, {"ok now"}, {"choose"}, {"", "# fine", "escape please"}, {"CLICK 3"},
    };
    const char* lines[] = {"line 1", "line 1", "line 1", "line 1", "line 1", "line 3", "line 1"};
    for (size_t i = 0; i < std::size(bad); i++) {
        std::string error;
        EXPECT_FALSE(headless::SetDialogScript(bad[i], &error)) << "row " << i;
        EXPECT_EQ(error.rfind(lines[i], 0), 0u) << "row " << i << ": " << error;
    }
    EXPECT_EQ(headless::PendingDialogActions(), 1u);
    std::string error;
    EXPECT_FALSE(headless::LoadDialogScript("/nonexistent/script", &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    EXPECT_TRUE(headless::SetDialogScript({"choose /a path/with blanks.kfm", "cancel-chooser", "click -1"}));
    EXPECT_EQ(headless::PendingDialogActions(), 3u);
}

}  // namespace
}  // namespace vistrane_test
