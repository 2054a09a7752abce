// The headless backend's dialogs: a script of the user's actions plays
// every modal dialog and file chooser (headless.h). Linking the headless
// backend registers this dialog driver.
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/trace/trace.h"
#include "platform/user/dialog_input.h"
#include "platform/user/dialogs.h"
#include "platform/user/user.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace headless {

namespace {

using Kind = DialogAction::Kind;

// Every font measures as the classic 8-point dialog font on a 96-dpi
// screen does (6 × 13 pixels), scaled by its point size.
constexpr int kUnitsAt8Point[2] = {6, 13};

// Gives back "" for a line of blanks alone. Blanks inside the text stay, so a path with spaces
// survives, and "\r" counts as a blank, so a script with CRLF line ends parses the same.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// One line into an action; false with the reason for a line that is none.
bool ParseAction(const std::string& text, int line, DialogAction& out, std::string& why)
{
    // With no blank in the text, find_first_of gives npos, so the verb is the whole text and the
    // rest is empty. The caller passes trimmed text that is not empty, so the verb is never empty.
    std::string verb = text.substr(0, text.find_first_of(" \t"));
    std::string rest = Trim(text.substr(verb.size()));
    out = DialogAction{};
    out.line = line;
    static const struct {
        const char* verb;
        Kind kind;
        int vk;
        bool shift;
    } kBare[] = {{"ok", Kind::Ok, 0, false},
                 {"cancel", Kind::Cancel, 0, false},
                 {"close", Kind::Close, 0, false},
                 {"cancel-chooser", Kind::CancelChooser, 0, false},
                 {"escape", Kind::Key, VK_ESCAPE, false},
                 {"enter", Kind::Key, VK_RETURN, false},
                 {"tab", Kind::Key, VK_TAB, false},
                 {"shift-tab", Kind::Key, VK_TAB, true},
                 {"up", Kind::Key, VK_UP, false},
                 {"down", Kind::Key, VK_DOWN, false},
                 {"left", Kind::Key, VK_LEFT, false},
                 {"right", Kind::Key, VK_RIGHT, false},
                 {"space", Kind::Key, VK_SPACE, false}};
    // The whole verb must match, in lower case: "OK" falls through to the unknown action below.
    // Text after one of these verbs is an error, not ignored.
    for (const auto& b : kBare) {
        if (verb != b.verb) continue;
        if (!rest.empty()) {
            why = "\"" + verb + "\" takes nothing after it";
            return false;
        }
        out.kind = b.kind;
        out.vk = b.vk;
        out.shift = b.shift;
        return true;
    }
    if (verb == "click") {
        char* end = nullptr;
        long id = std::strtol(rest.c_str(), &end, 10);
        // strtol alone does not tell an empty rest from 0, hence the first test. "12x" leaves end
        // at the "x" and is refused. The range takes a 16-bit id written signed or unsigned, and a
        // number too long for a long comes back as LONG_MAX or LONG_MIN, which falls outside it.
        if (rest.empty() || *end || id < -32768 || id > 65535) {
            why = "\"click\" takes a control's id";
            return false;
        }
        out.kind = Kind::Click;
        out.id = static_cast<int>(id);
        return true;
    }
    if (verb == "choose") {
        if (rest.empty()) {
            why = "\"choose\" takes a path";
            return false;
        }
        out.kind = Kind::Choose;
        out.path = rest;
        return true;
    }
    why = "unknown action \"" + verb + "\"";
    return false;
}

void Report(const std::string& what)
{
    std::string line = "dialog script: " + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    VTRACE(trace::Dialog, "ScriptReport").Str("report", line);
    Settings().dialogReports.push_back(line);
}

std::string Where(const DialogAction& a) { return "line " + std::to_string(a.line) + ": "; }

bool IsChooserAction(const DialogAction& a) { return a.kind == Kind::Choose || a.kind == Kind::CancelChooser; }

class HeadlessDialogs : public backend::DialogDriver {
public:
    HeadlessDialogs() { backend::SetDialogDriver(this); }
    ~HeadlessDialogs() override
    {
        // Unregisters only itself: a driver set since then stays in place.
        if (backend::GetDialogDriver() == this) backend::SetDialogDriver(nullptr);
    }

    // The font's name plays no part, and a size of 0 or less counts as 8. For 12 points the scale
    // is 1.5, so 6 × 13 becomes 9 × 20 (19.5 rounds up).
    void FontUnits(const std::string&, int pointSize, int& cx, int& cy) override
    {
        double scale = (pointSize > 0 ? pointSize : 8) / 8.0;
        cx = static_cast<int>(std::lround(kUnitsAt8Point[0] * scale));
        cy = static_cast<int>(std::lround(kUnitsAt8Point[1] * scale));
    }

    bool ShowDialog(const backend::DialogView& view) override
    {
        // A copy is kept, and the change hooks below do nothing, so the record stays as the dialog
        // first appeared.
        Settings().dialogsShown.push_back(view);
        return true;
    }

    void ControlChanged(HWND, const backend::DialogControl&) override {}
    void FocusChanged(HWND, HWND) override {}
    void HideDialog(HWND) override {}

    // Never waits and ignores the deadline: each call plays one action from the front of the
    // script, or aborts the dialog when none is left.
    void WaitDialogInput(HWND dialog, int64_t) override
    {
        auto& script = Settings().dialogScript;
        if (script.empty()) {
            Report("error: the script ran out while a dialog was open; it ends as Cancel");
            user::DialogAbort(dialog);
            return;
        }
        // Copied and removed before it is played: a click may open a file chooser, and ChooseFile
        // reads the front of this same script. Were the click still there, it would be taken as a
        // wrong answer to the chooser.
        DialogAction a = script.front();
        script.pop_front();
        switch (a.kind) {
        case Kind::Click:
            if (!user::DialogClick(dialog, a.id))
                Report(Where(a) + "click " + std::to_string(a.id) + ": no such control, or it is hidden or disabled; nothing happens");
            break;
        case Kind::Ok:
        case Kind::Cancel: {
            int id = a.kind == Kind::Ok ? IDOK : IDCANCEL;
            if (!user::DialogClick(dialog, id))
                Report(Where(a) + (a.kind == Kind::Ok ? "ok" : "cancel") + ": the dialog has no such button, or it is hidden or disabled; nothing happens");
            break;
        }
        case Kind::Key: user::DialogKey(dialog, a.vk, a.shift); break;
        case Kind::Close: user::DialogClose(dialog); break;
        // The stray chooser line is already off the script, so the next dialog goes on with the
        // line after it.
        case Kind::Choose:
        case Kind::CancelChooser:
            Report("error: " + Where(a) + "no file chooser is open; the dialog ends as Cancel");
            user::DialogAbort(dialog);
            break;
        }
    }

    // Plays lines until one settles the chooser. The path is written only when true is returned.
    bool ChooseFile(const backend::FileChooserRequest& request, std::string& path) override
    {
        Settings().choosers.push_back(request);
        auto& script = Settings().dialogScript;
        for (;;) {
            // The front is looked at before it is taken, as an empty script and a wrong action
            // both end here. The wrong action is dropped too, so it is not played later on another
            // dialog.
            if (script.empty() || !IsChooserAction(script.front())) {
                if (script.empty()) {
                    Report("error: the script ran out while a file chooser was open; it is cancelled and the dialog ends as Cancel");
                } else {
                    Report("error: " + Where(script.front()) + "a file chooser is open, and this is no answer to it; it is cancelled and the dialog ends as Cancel");
                    script.pop_front();
                }
                if (request.owner) user::DialogAbort(request.owner);
                return false;
            }
            DialogAction a = script.front();
            script.pop_front();
            // A scripted cancel ends only the chooser; unlike the errors above, it leaves the
            // owner dialog open.
            if (a.kind == Kind::CancelChooser) return false;
            // As a real chooser does, a choice that the layer refuses is
            // said, and the chooser stays open for the next line.
            std::string problem;
            // An empty problem is what marks acceptance, so the string is fresh for each try. The
            // path handed back is the one accept returns, which may differ from the script's;
            // without accept, the script's is used as it stands.
            std::string accepted = request.accept ? request.accept(a.path, problem) : a.path;
            if (problem.empty()) {
                path = accepted;
                return true;
            }
            // Keeps the report on one line.
            std::replace(problem.begin(), problem.end(), '\n', ' ');
            Report(Where(a) + "choose: refused, the chooser stays open: " + problem);
        }
    }
};

HeadlessDialogs g_dialogs;

}  // namespace

bool SetDialogScript(const std::vector<std::string>& lines, std::string* error)
{
    // Parsed into a local queue first, so a bad line leaves the current script untouched.
    std::deque<DialogAction> script;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string text = Trim(lines[i]);
        if (text.empty() || text[0] == '#') continue;
        DialogAction a;
        std::string why;
        if (!ParseAction(text, static_cast<int>(i) + 1, a, why)) {
            if (error) *error = "line " + std::to_string(i + 1) + ": " + why;
            return false;
        }
        script.push_back(a);
    }
    // Actions left from the old script are dropped; the reports and the recorded dialogs and
    // choosers stay.
    Settings().dialogScript = std::move(script);
    return true;
}

bool LoadDialogScript(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string why;
    if (!SetDialogScript(lines, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

size_t PendingDialogActions() { return Settings().dialogScript.size(); }
// These three return the live lists, which grow as dialogs run; a caller that needs a fixed state
// must copy them.
const std::vector<std::string>& DialogReports() { return Settings().dialogReports; }
const std::vector<backend::DialogView>& DialogsShown() { return Settings().dialogsShown; }
const std::vector<backend::FileChooserRequest>& ChooserRequests() { return Settings().choosers; }

}  // namespace headless
