// Windows: creation, destruction, showing, activation (user).
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace user {

namespace {

// Handles are numbers that are never used twice in a run, so a stale handle
// never reaches a newer window.
std::map<uint32_t, std::unique_ptr<Window>>& Windows()
{
    // The map is ordered by id and ids only grow between resets, so walking it forwards goes from
    // the oldest window to the newest, and backwards from the newest to the oldest. Several
    // functions below rely on that order.
    static std::map<uint32_t, std::unique_ptr<Window>> windows;
    return windows;
}

// Raised before use, so the first window gets 1 and 0 stays free to mean NULL.
uint32_t g_nextId = 0;
HWND g_active = nullptr;
// The window that was active when the program lost the focus. ApplyFocusChange returns to it, and
// Remove clears it when that window goes.
HWND g_lastActive = nullptr;
// True between WM_ACTIVATEAPP TRUE and the loss of activation, so that a switch between two
// windows of the program sends no WM_ACTIVATEAPP.
bool g_appActive = false;
bool g_backendShown = false;

HWND HandleOf(uint32_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }

bool IsTopLevel(const Window& w) { return (w.style & WS_CHILD) == 0; }

// A top-level window that the backend's screen shows: not a dialog box,
// which the dialog backend shows in a window of its own.
bool OnScreen(const Window& w) { return IsTopLevel(w) && !w.dialog; }

bool AnyVisibleTopLevel()
{
    for (auto& [id, w] : Windows())
        if (w->visible && OnScreen(*w)) return true;
    return false;
}

// The newest visible top-level window other than skip that is not going.
HWND OtherVisibleTopLevel(HWND skip)
{
    // Hidden windows and those being destroyed are passed over, but dialog boxes count here,
    // unlike in AnyVisibleTopLevel.
    for (auto it = Windows().rbegin(); it != Windows().rend(); ++it) {
        Window& w = *it->second;
        if (w.hwnd != skip && w.visible && !w.destroying && IsTopLevel(w)) return w.hwnd;
    }
    return nullptr;
}

// The backend shows its window while the program has a visible top-level
// window: the first one's title, its class icon or else icon 128.
void UpdateBackendWindow(const Window* shown)
{
    // The backend is called only when the answer changes. A second window shown while the first is
    // visible therefore leaves title and icon as they are. Callers must set or clear the visible
    // flag before they call this.
    bool any = AnyVisibleTopLevel();
    if (any && !g_backendShown) {
        g_backendShown = true;
        HICON icon = shown && shown->cls ? shown->cls->wc.hIcon : nullptr;
        backend::WindowInfo info{shown ? shown->title.c_str() : "", icon ? IconImageOf(icon) : ProgramIconImage()};
        backend::Get().TopLevelShown(info);
    } else if (!any && g_backendShown) {
        g_backendShown = false;
        backend::Get().TopLevelHidden();
    }
}

void EraseBackground(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
}

// Any message sent here can run a handler that destroys the window, which leaves w dangling. The
// handle is therefore copied first and looked up again after each step that sends, before w is
// touched or the next message goes out.
void Show(Window& w)
{
    HWND hwnd = w.hwnd;
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!FindWindow(hwnd)) return;
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, 0);
    if (!FindWindow(hwnd)) return;
    // Set before the backend update, which counts visible windows, and before activation, so that
    // handlers run by Activate already see the window as visible.
    w.visible = true;
    w.style |= WS_VISIBLE;
    UpdateBackendWindow(&w);
    if (IsTopLevel(w)) Activate(hwnd);
    if (!FindWindow(hwnd)) return;
    EraseBackground(hwnd);
    if (!FindWindow(hwnd)) return;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
    CursorOverChanged();
}

void Hide(Window& w, bool sendShow)
{
    HWND hwnd = w.hwnd;
    if (sendShow) SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, 0);
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
    w.visible = false;
    w.style &= ~WS_VISIBLE;
    // The window is already marked hidden, so the activation passes to another visible one. With
    // none left this is Activate(NULL), and the program counts as inactive.
    if (g_active == hwnd) Activate(OtherVisibleTopLevel(hwnd));
    UpdateBackendWindow(nullptr);
    CursorOverChanged();
}

// Frees the Window object, so every pointer or reference to it is invalid afterwards. Timers and
// posted messages go first, so that none is left for a handle that no longer exists.
void Remove(HWND hwnd)
{
    KillWindowTimers(hwnd);
    PurgeWindowMessages(hwnd);
    if (g_lastActive == hwnd) g_lastActive = nullptr;
    Windows().erase(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)));
}

// WM_DESTROY, the children, WM_NCDESTROY. A window whose creation failed
// (and so the children it made meanwhile) gets WM_NCDESTROY alone: it never
// was a window.
void DestroyTree(HWND hwnd, bool created = true)
{
    // The caller must have set destroying on this window. That flag makes DestroyWindow refuse the
    // handle if a handler calls it again during the teardown.
    if (created) SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Handles are collected before anything is sent, because handlers may add or remove windows
    // and so change the map during the walk. The list is made after WM_DESTROY, so it includes
    // children created by that handler. WS_CHILD is not tested: popups whose parent is this window
    // go too.
    std::vector<HWND> children;
    for (auto& [id, w] : Windows())
        if (w->parent == hwnd && !w->destroying) children.push_back(w->hwnd);
    for (HWND child : children) {
        // An earlier child's handlers may have destroyed this one already, so it is looked up
        // afresh.
        Window* c = FindWindow(child);
        if (!c || c->destroying) continue;
        c->destroying = true;
        c->visible = false;
        DestroyTree(child, created);
    }
    // Sent once the children are gone but before Remove, so the handler can still use its own
    // handle.
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    Remove(hwnd);
}

}  // namespace

// Returns NULL for a dead handle and for NULL itself, since no window has id 0. A window being
// destroyed is still found until Remove, so callers that care must test destroying.
Window* FindWindow(HWND hwnd)
{
    auto it = Windows().find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)));
    return it == Windows().end() ? nullptr : it->second.get();
}

uint32_t WindowId(HWND hwnd) { return FindWindow(hwnd) ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)) : 0; }

HWND TopLevelWindow()
{
    // Without an active window, the newest top-level window is taken even if it is hidden.
    if (g_active) return g_active;
    for (auto it = Windows().rbegin(); it != Windows().rend(); ++it)
        if (IsTopLevel(*it->second) && !it->second->destroying) return it->second->hwnd;
    return nullptr;
}

HWND WindowFromScreenPoint(int x, int y)
{
    HWND best = nullptr;
    bool bestTop = false;
    for (auto& [id, w] : Windows()) {
        if (!w->visible || !OnScreen(*w) || w->destroying) continue;
        // Right and bottom edges are outside: a window at x 10 with width 5 covers 10 to 14.
        if (x < w->x || y < w->y || x >= w->x + w->width || y >= w->y + w->height) continue;
        bool top = (w->exStyle & WS_EX_TOPMOST) != 0;
        // The walk runs from oldest to newest. A topmost window replaces whatever was found, while
        // an ordinary one replaces only another ordinary one. With 1 ordinary, 2 topmost and 3
        // ordinary under the point, the result goes 1, 2 and stays 2.
        if (!best || top || !bestTop) {  // newer windows lie above older ones
            best = w->hwnd;
            bestTop = top;
        }
    }
    return best;
}

// Deactivation first (WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP when the
// program loses the focus, WM_KILLFOCUS), then activation
// (WM_QUERYNEWPALETTE, WM_ACTIVATEAPP when the program gains the focus,
// WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS).
void Activate(HWND hwnd)
{
    HWND old = g_active;
    if (old == hwnd) return;
    if (old) {
        // Cleared before the messages go out, so handlers of the old window see no active window
        // and no focus.
        g_active = nullptr;
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
        if (!hwnd) {
            g_appActive = false;
            SendMessage(old, WM_ACTIVATEAPP, FALSE, 0);
        }
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // The deactivation handlers may have destroyed the window that was to become active, so it is
    // checked only now.
    if (!hwnd || !FindWindow(hwnd)) {
        g_appActive = false;
        VTRACE(trace::Window, "Activate").Null("hwnd");
        return;
    }
    // Set before the activation messages, so GetActiveWindow and GetFocus already name the new
    // window inside its handlers.
    g_active = hwnd;
    VTRACE(trace::Window, "Activate").UInt("hwnd", WindowId(hwnd));
    SendMessage(hwnd, WM_QUERYNEWPALETTE, 0, 0);
    if (!g_appActive) {
        g_appActive = true;
        SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    }
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

HWND LastActiveWindow() { return FindWindow(g_lastActive) ? g_lastActive : nullptr; }

void ApplyFocusChange(bool gained)
{
    VTRACE(trace::Window, gained ? "FocusGained" : "FocusLost");
    if (!gained) {
        if (!g_active) return;
        // Must be kept before Activate(nullptr), which clears g_active.
        g_lastActive = g_active;
        Activate(nullptr);
        return;
    }
    if (g_active) return;
    HWND target = LastActiveWindow();
    // LastActiveWindow returns only live handles, so the second lookup cannot give NULL. If that
    // window is now hidden, the newest visible one is activated instead, and if there is none,
    // nothing happens.
    if (!target || !FindWindow(target)->visible) target = OtherVisibleTopLevel(nullptr);
    if (target) Activate(target);
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> out;
    for (auto& [id, w] : Windows())
        if (IsTopLevel(*w) && !w->destroying) out.push_back(w->hwnd);
    return out;
}

std::vector<HWND> Children(HWND parent)
{
    // Unlike DestroyTree, this asks for WS_CHILD, so popups that merely have this parent are left
    // out.
    std::vector<HWND> children;
    for (auto& [id, w] : Windows())
        if (w->parent == parent && (w->style & WS_CHILD) && !w->destroying) children.push_back(w->hwnd);
    return children;
}

void ResetWindows()
{
    // Drops the windows without sending them messages or calling the backend. Numbering starts at
    // 1 again, so handles kept from before the reset must not be used after it.
    Windows().clear();
    g_nextId = 0;
    g_active = g_lastActive = nullptr;
    g_appActive = false;
    g_backendShown = false;
}

}  // namespace user

using user::FindWindow;
using user::Window;
using user::WindowId;

// CreateWindowEx (user)
// A child's position is relative to its parent. Creation stops, with NULL,
// when WM_NCCREATE returns FALSE or WM_CREATE returns -1: WM_NCDESTROY
// follows, without WM_DESTROY (and so for the children made meanwhile).
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE hInstance, LPVOID param)
{
    auto traceResult = [&](HWND result) {
        VTRACE(trace::Window, "CreateWindowEx")
            .UInt("exstyle", exStyle)
            .UInt("style", style)
            .Int("x", x)
            .Int("y", y)
            .Int("w", width)
            .Int("h", height)
            .UInt("result", WindowId(result));
        return result;
    };
    const user::WindowClass* cls = user::FindClass(className);
    Window* parentWindow = FindWindow(parent);
    // A parent is optional for a top-level window, but one that is given must exist. A child
    // cannot do without one.
    if (!cls || (parent && !parentWindow) || ((style & WS_CHILD) && !parentWindow)) {
        VTRACE(trace::Window, "CreateWindowEx").Str("warn", cls ? "no such parent" : "no such class");
        return traceResult(nullptr);
    }
    auto w = std::make_unique<Window>();
    w->id = ++user::g_nextId;
    w->hwnd = user::HandleOf(w->id);
    w->cls = cls;
    // WS_VISIBLE is held back until Show sets it at the end, so the window counts as hidden during
    // WM_CREATE. The CREATESTRUCT still carries the style as it was asked for.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->x = x;
    w->y = y;
    // Positions are stored in screen coordinates: a child at 10, 20 in a parent at 100, 50 is kept
    // at 110, 70. CREATESTRUCT and WM_MOVE carry the relative values.
    if ((style & WS_CHILD) && parentWindow) {
        w->x += parentWindow->x;
        w->y += parentWindow->y;
    }
    w->width = width < 0 ? 0 : width;
    w->height = height < 0 ? 0 : height;
    w->parent = parent;
    // For a child the menu argument is not a menu but carries the control's number.
    if (style & WS_CHILD) w->controlId = static_cast<int>(reinterpret_cast<uintptr_t>(menu));
    w->proc = cls->wc.lpfnWndProc ? cls->wc.lpfnWndProc : DefWindowProc;
    HWND hwnd = w->hwnd;
    // Stored before the hooks and the first message, so that handlers can find the window by its
    // handle. From here on w is empty and only hwnd may be used.
    user::Windows()[w->id] = std::move(w);

    CREATESTRUCT cs{param, hInstance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName, className, exStyle};
    CBT_CREATEWND cbt{&cs, nullptr};
    // A nonzero result rejects the window, which then goes without having received a message. A
    // change that a hook makes to cs reaches WM_NCCREATE and WM_CREATE, but not the position and
    // size already stored.
    if (user::CallCbtCreateHooks(hwnd, &cbt) != 0) {
        user::Remove(hwnd);
        return traceResult(nullptr);
    }
    auto failed = [&]() {
        // A handler may have destroyed the window itself before reporting failure, in which case
        // there is nothing left to tear down.
        if (Window* dead = FindWindow(hwnd); dead && !dead->destroying) {
            dead->destroying = true;
            user::DestroyTree(hwnd, false);
        }
        return traceResult(nullptr);
    };
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return failed();
    if (FindWindow(hwnd)) SendMessage(hwnd, WM_NCCALCSIZE, FALSE, 0);
    if (!FindWindow(hwnd)) return traceResult(nullptr);
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return failed();
    if (FindWindow(hwnd)) SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    if (FindWindow(hwnd)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    Window* made = FindWindow(hwnd);
    if (!made) return traceResult(nullptr);
    // Traced before Show, so this entry comes ahead of those made by the showing and activation.
    traceResult(hwnd);
    if (style & WS_VISIBLE) user::Show(*made);
    // Handlers run by Show may have destroyed the window, so the handle is checked once more.
    return FindWindow(hwnd) ? hwnd : nullptr;
}

// DestroyWindow (user)
// FALSE for a dead handle and for a window already being destroyed.
BOOL DestroyWindow(HWND hwnd)
{
    Window* w = FindWindow(hwnd);
    if (!w || w->destroying) return FALSE;
    VTRACE(trace::Window, "DestroyWindow").UInt("hwnd", WindowId(hwnd));
    // Set before any message goes out, so that a handler calling DestroyWindow on the same handle
    // gets FALSE and w stays valid through Hide.
    w->destroying = true;
    if (w->visible) user::Hide(*w, false);
    else if (user::g_active == hwnd) user::Activate(user::OtherVisibleTopLevel(hwnd));
    user::DestroyTree(hwnd);
    // Needed again after Hide: DestroyTree clears the visible flag of windows further down without
    // telling the backend.
    user::UpdateBackendWindow(nullptr);
    return TRUE;
}

// IsWindow (user)
BOOL IsWindow(HWND hwnd) { return FindWindow(hwnd) ? TRUE : FALSE; }

// ShowWindow (user)
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    Window* w = FindWindow(hwnd);
    if (!w) return FALSE;
    bool was = w->visible;
    VTRACE(trace::Window, "ShowWindow").UInt("hwnd", WindowId(hwnd)).Int("cmd", cmdShow);
    // Every command other than SW_HIDE shows the window, and one that is already in the wanted
    // state gets no messages.
    if (cmdShow == SW_HIDE) {
        if (was) user::Hide(*w, true);
    } else if (!was) {
        user::Show(*w);
    }
    // Looked up again because the handlers may have destroyed the window or changed its visibility
    // back.
    if (user::FindWindow(hwnd) && user::FindWindow(hwnd)->visible != was) user::ControlChanged(hwnd);
    return was ? TRUE : FALSE;
}

// IsWindowVisible (user)
BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = FindWindow(hwnd);
    return w && w->visible ? TRUE : FALSE;
}

// GetWindowRect (user)
BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    Window* w = FindWindow(hwnd);
    if (!w || !rect) return FALSE;
    *rect = {static_cast<int16_t>(w->x), static_cast<int16_t>(w->y), static_cast<int16_t>(w->x + w->width),
             static_cast<int16_t>(w->y + w->height)};
    return TRUE;
}

// GetClientRect (user)
// Windows here have no frame: the client area is the whole window.
BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    Window* w = FindWindow(hwnd);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, static_cast<int16_t>(w->width), static_cast<int16_t>(w->height)};
    return TRUE;
}

// GetClassName (user)
int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = FindWindow(hwnd);
    if (!w || !w->cls || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator: with size 5, "Button" is copied as "Butt" and the
    // result is 4.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// GetParent (user)
HWND GetParent(HWND hwnd)
{
    Window* w = FindWindow(hwnd);
    return w ? w->parent : nullptr;
}

// GetWindowLongPtr (user)
LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    Window* w = FindWindow(hwnd);
    if (!w || index != GWLP_WNDPROC) {
        VTRACE(trace::Window, "GetWindowLongPtr").UInt("hwnd", WindowId(hwnd)).Int("index", index).Str("warn", w ? "index not kept" : "no such window");
        return 0;
    }
    return reinterpret_cast<LONG_PTR>(w->proc);
}

// SetWindowLongPtr (user)
// Returns the old value; a NULL procedure is refused (0).
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = FindWindow(hwnd);
    VTRACE(trace::Window, "SetWindowLongPtr").UInt("hwnd", WindowId(hwnd)).Int("index", index);
    if (!w || index != GWLP_WNDPROC || value == 0) return 0;
    WNDPROC old = w->proc;
    w->proc = reinterpret_cast<WNDPROC>(value);
    return reinterpret_cast<LONG_PTR>(old);
}

// GetActiveWindow (user)
HWND GetActiveWindow() { return user::g_active; }

// GetFocus (user)
// The focus stays with the active window.
HWND GetFocus() { return user::g_active; }

// EnableWindow (user)
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = FindWindow(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // When the window is already in the wanted state, no WM_ENABLE is sent.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    VTRACE(trace::Window, "EnableWindow").UInt("hwnd", WindowId(hwnd)).Bool("enable", enable != FALSE);
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    // Sent after the style has changed, so IsWindowEnabled gives the new state inside the handler.
    // The handler may destroy the window, so w is not used after this.
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    user::ControlChanged(hwnd);
    return wasDisabled ? TRUE : FALSE;
}

// IsWindowEnabled (user)
BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = FindWindow(hwnd);
    return w && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}
