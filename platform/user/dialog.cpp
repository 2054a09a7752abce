// Dialog boxes: creation from a template, the modal loop, EndDialog, the
// dialog class's procedure, dialog units (user).
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"
#include "platform/user/dialog_input.h"
#include "platform/user/internal.h"

#include <map>

namespace user {

namespace {

// Runs modal dialogs from creation to result. DialogBoxIndirectParam has CreateFromTemplate build
// the window and its controls, hands a snapshot of them to the backend's driver, then pumps
// messages until the dialog's record is marked as ended or is gone. The records live in one map
// keyed by window handle: creation adds an entry, and DefDlgProc erases it at WM_NCDESTROY.
// Messages run program code that may end or destroy the dialog, so a record is looked up again
// after sending them. EndDialog only marks the record; hiding and destroying the window is left to
// the loop's owner.
struct Dialog {
    DLGPROC proc = nullptr;
    const DialogTemplate* from = nullptr;
    int cx = 0;  // base units: the font's average character width and height
    int cy = 0;
    int defId = 0;  // the default push button, 0 for none
    HWND focus = nullptr;  // the control with the keyboard focus
    bool shown = false;    // the dialog backend shows it
    bool ended = false;
    int result = 0;
};

std::map<HWND, Dialog>& Dialogs()
{
    // A std::map keeps references to its entries valid while others are added or erased, so a
    // nested dialog does not disturb the record of the outer one.
    static std::map<HWND, Dialog> dialogs;
    return dialogs;
}

Dialog* FindDialog(HWND hwnd)
{
    // Uses find, not operator[], so that asking about a window that is no dialog adds no record.
    // The pointer is good until WM_NCDESTROY erases the entry.
    auto it = Dialogs().find(hwnd);
    return it == Dialogs().end() ? nullptr : &it->second;
}

// MulDiv: v × mul / div, rounded half away from zero.
int MulDiv(int v, int mul, int div)
{
    // The product is taken in 64 bits so that it cannot overflow. Division truncates toward zero,
    // so a negative product is negated, rounded and negated back: 5 × 6 / 4 is (30 + 2) / 4 = 8,
    // and -5 × 6 / 4 is -8. div must be positive; the callers pass 4 or 8.
    long long p = static_cast<long long>(v) * mul;
    long long half = div / 2;
    return static_cast<int>(p >= 0 ? (p + half) / div : -((-p + half) / div));
}

const char* KindName(backend::DialogControl::Kind kind)
{
    using Kind = backend::DialogControl::Kind;
    switch (kind) {
    case Kind::PushButton: return "button";
    case Kind::DefaultButton: return "default";
    case Kind::CheckBox: return "check";
    case Kind::RadioButton: return "radio";
    case Kind::GroupBox: return "group";
    case Kind::Edit: return "edit";
    case Kind::Text: return "text";
    case Kind::Icon: return "icon";
    case Kind::Other: return "other";
    }
    // Reached only by a value that is none of the enumerators.
    return "other";
}

backend::DialogView MakeView(HWND hwnd, const Dialog& d)
{
    // The window must exist and d.from must be set: neither is checked here. The caller has just
    // found the record, after CreateFromTemplate filled it.
    backend::DialogView v;
    Window* w = FindWindow(hwnd);
    v.hwnd = hwnd;
    v.caption = w->title;
    // Right and bottom are exclusive: a 200 by 100 window at (10, 20) gives {10, 20, 210, 120}.
    v.rect = {w->x, w->y, w->x + w->width, w->y + w->height};
    if (d.from->style & DS_SETFONT) {
        v.fontName = d.from->fontName ? d.from->fontName : "";
        v.pointSize = d.from->pointSize;
    }
    for (HWND child : Children(hwnd)) {
        // The focus is handed over as an index into controls, not as a control id; the size before
        // the push is the index this child is about to get.
        if (child == d.focus) v.focus = static_cast<int>(v.controls.size());
        v.controls.push_back(DescribeControl(child));
    }
    return v;
}

// The layout as the backend gets it, in the trace (end-to-end tests find
// the controls with it).
void TraceShown(const backend::DialogView& v, const Dialog& d)
{
    // Leaves before the JSON is put together when nobody traces dialogs.
    if (!trace::On(trace::Dialog)) return;
    std::string controls = "[";
    for (const backend::DialogControl& c : v.controls) {
        // A length above 1 means that an object already follows the opening bracket, so a comma is
        // due.
        if (controls.size() > 1) controls += ',';
        controls += "{\"id\":" + std::to_string(c.id) + ",\"kind\":\"" + KindName(c.kind) + "\",\"x\":" +
                    std::to_string(c.rect.left) + ",\"y\":" + std::to_string(c.rect.top) + ",\"w\":" +
                    std::to_string(c.rect.right - c.rect.left) + ",\"h\":" + std::to_string(c.rect.bottom - c.rect.top) +
                    ",\"visible\":" + (c.visible ? "true" : "false") + ",\"enabled\":" + (c.enabled ? "true" : "false") +
                    ",\"check\":" + std::to_string(c.check) + ",\"text\":";
        // The caption text may hold quotes or control characters, so it goes through the JSON
        // writer; the other values are numbers and fixed words.
        trace::AppendJsonString(controls, c.text);
        controls += '}';
    }
    controls += ']';
    trace::Event(trace::Dialog, "DialogShown")
        .UInt("hwnd", WindowId(v.hwnd))
        .Str("caption", v.caption)
        .Int("x", v.rect.left)
        .Int("y", v.rect.top)
        .Int("w", v.rect.right - v.rect.left)
        .Int("h", v.rect.bottom - v.rect.top)
        .Int("cx", d.cx)
        .Int("cy", d.cy)
        .Int("focus", v.focus >= 0 ? v.controls[static_cast<size_t>(v.focus)].id : 0)
        .Raw("controls", controls);
}

void Unshow(HWND hwnd, Dialog& d)
{
    // Both the end of the modal loop and WM_NCDESTROY come here; the flag makes the driver hide
    // the dialog once. It is cleared before the call, so changes to controls from then on are no
    // longer reported to the driver.
    if (!d.shown) return;
    d.shown = false;
    if (backend::DialogDriver* driver = backend::GetDialogDriver()) driver->HideDialog(hwnd);
}

// The dialog window without WS_VISIBLE, then its controls in template
// order, then WM_INITDIALOG. NULL when a control cannot be made (an unknown
// class): the dialog is destroyed again.
HWND CreateFromTemplate(HINSTANCE hInstance, const DialogTemplate* t, HWND parent, DLGPROC proc, LPARAM param,
                        backend::DialogDriver& driver)
{
    int cx = 0, cy = 0;
    driver.FontUnits((t->style & DS_SETFONT) && t->fontName ? t->fontName : "", (t->style & DS_SETFONT) ? t->pointSize : 0, cx, cy);
    // Without usable font units no template coordinate can be converted, so nothing is created.
    if (cx <= 0 || cy <= 0) return nullptr;
    // Horizontal dialog units are quarters of the average character width, vertical ones eighths
    // of the height. With cx 6 and cy 13, the point (10, 10) becomes (15, 16).
    int x = MulDiv(t->x, cx, 4), y = MulDiv(t->y, cy, 8);
    // The template's position counts from the parent's corner; without a parent it is taken as it
    // stands.
    if (Window* p = FindWindow(parent)) {
        x += p->x;
        y += p->y;
    }
    HWND hwnd = CreateWindowEx(0, kDialogClass, t->caption ? t->caption : "", t->style & ~WS_VISIBLE & ~WS_CHILD, x, y,
                               MulDiv(t->cx, cx, 4), MulDiv(t->cy, cy, 8), parent, nullptr, hInstance, nullptr);
    if (!hwnd) return nullptr;
    FindWindow(hwnd)->dialog = true;
    // The record is made with proc still NULL, so messages sent while the controls are being made
    // get DefDlgProc's own handling and do not reach the DLGPROC.
    Dialog& d = Dialogs()[hwnd];
    d.from = t;
    d.cx = cx;
    d.cy = cy;
    for (size_t i = 0; i < t->itemCount; i++) {
        // Item coordinates are only scaled, not offset, since a child's position is relative to
        // its parent. For a child window the menu argument carries the control id.
        const DialogItemTemplate& item = t->items[i];
        HWND control = CreateWindowEx(0, item.className, item.text ? item.text : "", item.style | WS_CHILD, MulDiv(item.x, cx, 4),
                                      MulDiv(item.y, cy, 8), MulDiv(item.cx, cx, 4), MulDiv(item.cy, cy, 8), hwnd,
                                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), hInstance, nullptr);
        if (!control) {
            VTRACE(trace::Dialog, "DialogBox").UInt("template", t->id).UInt("item", i).Str("warn", "a control could not be made");
            DestroyWindow(hwnd);
            return nullptr;
        }
        // The first default push button in template order wins. The class is compared too, because
        // the same low style bits mean something else for other classes.
        if (!d.defId && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && FindWindow(control)->cls == SystemClass("BUTTON"))
            d.defId = item.id;
    }
    // From here on the dialog's procedure takes part. WM_INITDIALOG
    // answered TRUE gives the focus to the first tab stop as the
    // procedure left them (the checked radio button of a group).
    d.proc = proc;
    LRESULT focus = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(NextTabItem(hwnd, nullptr, false)), param);
    // The procedure may have destroyed the dialog during WM_INITDIALOG, hence the new lookup. The
    // tab stop is also sought again, as the procedure may have hidden, disabled or checked
    // controls.
    if (focus && FindDialog(hwnd)) SetDialogFocus(hwnd, NextTabItem(hwnd, nullptr, false));
    return IsWindow(hwnd) ? hwnd : nullptr;
}

}  // namespace

void ControlChanged(HWND control)
{
    // WM_SETTEXT calls this for any window, so everything but a child of a shown dialog is
    // filtered out. Changes made before the dialog shows need no report: MakeView describes the
    // controls as they are then.
    Window* w = FindWindow(control);
    if (!w || !(w->style & WS_CHILD)) return;
    Dialog* d = FindDialog(w->parent);
    if (!d || !d->shown) return;
    if (backend::DialogDriver* driver = backend::GetDialogDriver()) driver->ControlChanged(w->parent, DescribeControl(control));
}

void SetDialogFocus(HWND dialog, HWND control)
{
    // Before the dialog shows, the focus is only recorded, and MakeView passes it on. Setting the
    // same control again does nothing.
    Dialog* d = FindDialog(dialog);
    if (!d || d->focus == control) return;
    d->focus = control;
    VTRACE(trace::Dialog, "DialogFocus").UInt("hwnd", WindowId(dialog)).Int("id", control ? GetDlgCtrlID(control) : 0);
    if (d->shown)
        if (backend::DialogDriver* driver = backend::GetDialogDriver()) driver->FocusChanged(dialog, control);
}

HWND DialogFocus(HWND dialog)
{
    // The recorded control may have been destroyed since; it then counts as no focus.
    Dialog* d = FindDialog(dialog);
    return d && FindWindow(d->focus) ? d->focus : nullptr;
}

// A push button that WM_NEXTDLGCTL gives the focus becomes the default one
// (BS_DEFPUSHBUTTON: Return presses it while it has the focus) and the
// others plain ones; another control leaves them as they are. DM_GETDEFID
// keeps giving the dialog's own default.
void DefaultFollowsFocus(HWND dialog, HWND to)
{
    auto pushButton = [](const Window* w) {
        // A missing window gives 0, which is also BS_PUSHBUTTON, so the return has to test w
        // again.
        DWORD kind = w ? w->style & BS_TYPEMASK : 0;
        return w && w->cls == SystemClass("BUTTON") && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
    };
    if (!pushButton(FindWindow(to))) return;
    for (HWND child : Children(dialog)) {
        Window* c = FindWindow(child);
        if (!pushButton(c)) continue;
        DWORD kind = child == to ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Buttons that already have the right type are skipped, so the driver hears only of real
        // changes.
        if ((c->style & BS_TYPEMASK) == kind) continue;
        c->style = (c->style & ~BS_TYPEMASK) | kind;
        ControlChanged(child);
    }
}

void ResetDialogs() { Dialogs().clear(); }

}  // namespace user

using user::Dialog;
using user::FindDialog;

// DialogBoxIndirectParam (user)
// The dialog shows whether or not its template has WS_VISIBLE, as a modal
// dialog does. WM_QUIT ends the loop as Cancel and stays queued for the
// program's own loop.
int DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate* t, HWND parent, DLGPROC proc, LPARAM param)
{
    backend::DialogDriver* driver = backend::GetDialogDriver();
    if (!t || !driver) {
        VTRACE(trace::Dialog, "DialogBox")
            .UInt("template", t ? t->id : 0)
            .Str("warn", t ? "no dialog backend" : "no such template")
            .Int("result", -1);
        return -1;
    }
    HWND hwnd = user::CreateFromTemplate(hInstance, t, parent, proc, param, *driver);
    if (!hwnd) {
        VTRACE(trace::Dialog, "DialogBox").UInt("template", t->id).Str("warn", "the dialog could not be made").Int("result", -1);
        return -1;
    }
    // Remembers whether this call disables the parent, so that one already disabled stays so
    // afterwards. This comes after creation, so a failed creation leaves the parent untouched.
    bool ownerEnabled = parent && IsWindowEnabled(parent);
    if (ownerEnabled) EnableWindow(parent, FALSE);

    // A procedure that called EndDialog in WM_INITDIALOG gets its result back without the dialog
    // ever showing.
    if (Dialog* d = FindDialog(hwnd); d && !d->ended) {
        ShowWindow(hwnd, SW_SHOW);
        // ShowWindow can run the program's code as well, so the record is looked up and tested
        // once more.
        if ((d = FindDialog(hwnd)) && !d->ended) {
            backend::DialogView view = user::MakeView(hwnd, *d);
            d->shown = driver->ShowDialog(view);
            if (!d->shown) {
                VTRACE(trace::Dialog, "ShowDialog").UInt("hwnd", user::WindowId(hwnd)).Str("warn", "the backend cannot show it");
                // Ending the dialog here, rather than returning, lets the loop stop at its first
                // test and the cleanup below enable the parent and destroy the window.
                EndDialog(hwnd, -1);
            } else {
                user::TraceShown(view, *d);
            }
        }
    }

    for (;;) {
        Dialog* d = FindDialog(hwnd);
        if (!d || d->ended) break;
        MSG msg;
        // With no window filter, messages for the program's other windows and timers are
        // dispatched too while the dialog is open.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PM_REMOVE has taken the message off the queue, so the quit is handed back with
                // its exit code.
                user::ThreadQuit(static_cast<int>(msg.wParam));
                EndDialog(hwnd, IDCANCEL);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        // Reached only with an empty queue: the screen is brought up to date before waiting, and
        // the next timer's due time goes along to the wait.
        gdi::PresentScreen();
        driver->WaitDialogInput(hwnd, user::NextTimerDue());
    }

    int result = -1;  // a dialog destroyed without EndDialog
    // The result must be read before DestroyWindow, since WM_NCDESTROY erases the record.
    if (Dialog* d = FindDialog(hwnd)) {
        result = d->result;
        user::Unshow(hwnd, *d);
    }
    if (ownerEnabled) EnableWindow(parent, TRUE);
    DestroyWindow(hwnd);
    VTRACE(trace::Dialog, "DialogBox").UInt("template", t->id).UInt("parent", user::WindowId(parent)).Int("result", result);
    return result;
}

// DialogBoxParam (user)
int DialogBoxParam(HINSTANCE hInstance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    const DialogTemplate* t = user::FindDialogTemplate(templateName);
    if (!t) {
        VTRACE(trace::Dialog, "DialogBox").Str("warn", "no such template").Int("result", -1);
        return -1;
    }
    return DialogBoxIndirectParam(hInstance, t, parent, proc, param);
}

// EndDialog (user)
BOOL EndDialog(HWND dialog, int result)
{
    Dialog* d = FindDialog(dialog);
    VTRACE(trace::Dialog, "EndDialog").UInt("hwnd", user::WindowId(dialog)).Int("result", result).Bool("ok", d != nullptr);
    if (!d) return FALSE;
    // The first result stands: EndDialog with 1 and then with 2 gives 1. The window stays until
    // the running handler returns to the loop.
    if (!d->ended) {
        d->ended = true;
        d->result = result;
    }
    return TRUE;
}

// DefDlgProc (user)
// A DLGPROC that returns TRUE has handled the message (the answer is then
// 0, but for WM_INITDIALOG, whose answer is the DLGPROC's).
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Dialog* d = FindDialog(dialog);
    if (d && d->proc) {
        BOOL handled = d->proc(dialog, msg, wParam, lParam);
        if (msg == WM_INITDIALOG) return handled;
        if (handled) return 0;
        // The procedure may have destroyed the dialog, which would leave the earlier pointer
        // dangling.
        d = FindDialog(dialog);
    }
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE: {
        // Closing does not end the dialog itself: it posts the Cancel command, and the DLGPROC
        // decides. A disabled Cancel button blocks it; with no such button the command still goes
        // out, with a NULL handle.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    // The id is in the low word and DC_HASDEFID in the high word, so a caller can tell a default
    // button from the plain 0 for none.
    case DM_GETDEFID: return d && d->defId ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(d->defId), DC_HASDEFID)) : 0;
    case DM_SETDEFID:
        if (d) d->defId = static_cast<int>(wParam);
        return TRUE;
    case WM_NEXTDLGCTL: {
        // With lParam set, wParam is the control's handle; otherwise it is a direction, nonzero
        // for the previous tab stop.
        HWND to = lParam ? reinterpret_cast<HWND>(wParam) : user::NextTabItem(dialog, user::DialogFocus(dialog), wParam != 0);
        if (!to || GetParent(to) != dialog) return 0;
        user::SetDialogFocus(dialog, to);
        user::DefaultFollowsFocus(dialog, to);
        return 0;
    }
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProc(dialog, msg, wParam, lParam);
        if (d) {
            user::Unshow(dialog, *d);
            // Nothing may use d after this; the answer was taken beforehand.
            user::Dialogs().erase(dialog);
        }
        return r;
    }
    default: return DefWindowProc(dialog, msg, wParam, lParam);
    }
}

// MapDialogRect (user)
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    Dialog* d = FindDialog(dialog);
    if (!d || !rect) return FALSE;
    // Uses the units stored at creation, so {0, 0, 4, 8} becomes {0, 0, cx, cy}. Results are cut
    // to 16 bits.
    rect->left = static_cast<int16_t>(user::MulDiv(rect->left, d->cx, 4));
    rect->right = static_cast<int16_t>(user::MulDiv(rect->right, d->cx, 4));
    rect->top = static_cast<int16_t>(user::MulDiv(rect->top, d->cy, 8));
    rect->bottom = static_cast<int16_t>(user::MulDiv(rect->bottom, d->cy, 8));
    return TRUE;
}
