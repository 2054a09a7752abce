// The system's window classes: the controls "BUTTON", "EDIT" and "STATIC",
// and the dialog class (user).
#include "platform/kernel/kernel.h"
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

namespace user {

const char* const kDialogClass = "#32770";

namespace {

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

WindowClass MakeClass(const char* name, WNDPROC proc)
{
    WindowClass c{name, WNDCLASS{}};
    c.wc.lpfnWndProc = proc;
    return c;
}

// Built on first use; they are never reset, as the system's classes are
// always there.
const WindowClass* SystemClasses(size_t& count)
{
    static const WindowClass classes[] = {
        MakeClass("BUTTON", ButtonProc),
        MakeClass("EDIT", EditProc),
        MakeClass("STATIC", DefWindowProc),
        MakeClass(kDialogClass, DefDlgProc),
    };
    count = std::size(classes);
    return classes;
}

bool IsClass(const Window& w, const char* name)
{
    return w.cls && strcasecmp(w.cls->name.c_str(), name) == 0;
}

DWORD ButtonKind(const Window& w) { return w.style & BS_TYPEMASK; }

bool HasCheck(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_3STATE ||
           kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

// An auto radio button checks itself and clears the other auto radio
// buttons of its group.
void CheckAutoRadio(HWND hwnd)
{
    for (HWND h : DialogGroup(hwnd)) {
        Window* w = FindWindow(h);
        if (w && IsClass(*w, "BUTTON") && ButtonKind(*w) == BS_AUTORADIOBUTTON)
            SendMessage(h, BM_SETCHECK, h == hwnd ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// What a click does: the button takes the dialog's focus, auto buttons
// change their state, then every button but a group box tells its parent.
void Click(HWND hwnd)
{
    Window* w = FindWindow(hwnd);
    if (!w) return;
    DWORD kind = ButtonKind(*w);
    HWND parent = w->parent;
    int id = w->controlId;
    if (kind == BS_GROUPBOX) return;
    SetDialogFocus(parent, hwnd);
    if (!(w = FindWindow(hwnd))) return;
    switch (kind) {
    case BS_AUTOCHECKBOX: SendMessage(hwnd, BM_SETCHECK, w->check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>((w->check + 1) % 3), 0); break;
    case BS_AUTORADIOBUTTON: CheckAutoRadio(hwnd); break;
    default: break;
    }
    if (FindWindow(hwnd)) SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

bool HasThirdState(DWORD kind) { return kind == BS_3STATE || kind == BS_AUTO3STATE; }

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

// Check states are 0 and 1, and 2 for a 3-state box. A button without a
// third state takes any state above 1 as checked, so BM_GETCHECK gives it
// back as 1; a 3-state box takes any state above 2 as 2. A radio button is
// a tab stop while it is checked and none while it is not, so that Tab
// comes into its group at the checked one.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case BM_GETCHECK: return HasCheck(ButtonKind(*w)) ? w->check : 0;
    case BM_SETCHECK: {
        DWORD kind = ButtonKind(*w);
        if (!HasCheck(kind)) return 0;
        int most = HasThirdState(kind) ? 2 : 1;
        int state = static_cast<int>(std::min<WPARAM>(wParam, static_cast<WPARAM>(most)));
        DWORD style = w->style;
        if (IsRadio(kind)) style = state ? style | WS_TABSTOP : style & ~WS_TABSTOP;
        if (state != w->check || style != w->style) {
            w->check = state;
            w->style = style;
            ControlChanged(hwnd);
        }
        return 0;
    }
    case BM_CLICK: Click(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// A single-line edit keeps its text whole; a change of the text is
// reported to the parent with EN_CHANGE.
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_SETTEXT && r) {
        Window* w = FindWindow(hwnd);
        if (w && w->parent)
            SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->controlId), EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
    }
    return r;
}

backend::DialogControl::Kind KindOf(const Window& w)
{
    using Kind = backend::DialogControl::Kind;
    if (IsClass(w, "BUTTON")) {
        switch (ButtonKind(w)) {
        case BS_PUSHBUTTON: return Kind::PushButton;
        case BS_DEFPUSHBUTTON: return Kind::DefaultButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return Kind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return Kind::RadioButton;
        case BS_GROUPBOX: return Kind::GroupBox;
        default: return Kind::PushButton;
        }
    }
    if (IsClass(w, "EDIT")) return Kind::Edit;
    if (IsClass(w, "STATIC")) return (w.style & SS_TYPEMASK) == SS_ICON ? Kind::Icon : Kind::Text;
    return Kind::Other;
}

}  // namespace

const WindowClass* SystemClass(LPCSTR name)
{
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    size_t count = 0;
    const WindowClass* classes = SystemClasses(count);
    for (size_t i = 0; i < count; i++)
        if (strcasecmp(classes[i].name.c_str(), name) == 0) return &classes[i];
    return nullptr;
}

backend::DialogControl DescribeControl(HWND control)
{
    backend::DialogControl c;
    Window* w = FindWindow(control);
    if (!w) return c;
    Window* parent = FindWindow(w->parent);
    int px = parent ? parent->x : 0, py = parent ? parent->y : 0;
    c.hwnd = control;
    c.id = static_cast<int16_t>(LOWORD(static_cast<DWORD>(w->controlId)));
    c.kind = KindOf(*w);
    c.style = w->style;
    c.rect = {w->x - px, w->y - py, w->x - px + w->width, w->y - py + w->height};
    c.text = w->title;
    c.align = static_cast<int>(w->style & SS_TYPEMASK);
    if (c.kind != backend::DialogControl::Kind::Text || c.align > 2) c.align = 0;
    c.visible = w->visible;
    c.enabled = (w->style & WS_DISABLED) == 0;
    c.tabStop = (w->style & WS_TABSTOP) && c.visible && c.enabled;
    c.check = w->check;
    if (c.kind == backend::DialogControl::Kind::Icon) {
        c.icon = IconImageOf(LoadIcon(GetModuleHandle(nullptr), w->title.c_str()));
        if (!c.icon) {
            VTRACE(trace::Dialog, "Icon").Str("name", w->title).Str("warn", "no such icon");
        }
    }
    return c;
}

}  // namespace user
