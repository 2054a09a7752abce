// The controls of a dialog by id: GetDlgItem, GetDlgCtrlID,
// SetDlgItemText, GetDlgItemText, SendDlgItemMessage; the order the
// keyboard takes them in: tab stops and groups (user).
#include "platform/user/internal.h"

namespace user {

namespace {

// Visible and enabled: the keyboard can reach it.
bool Reachable(HWND control)
{
    Window* w = FindWindow(control);
    return w && w->visible && !(w->style & WS_DISABLED);
}

bool HasStyle(HWND control, DWORD style)
{
    Window* w = FindWindow(control);
    return w && (w->style & style);
}

// Steps from `from` (its index in `items`, or none) through items, forwards
// or backwards and round, to the first that `fits`; `from` itself comes
// last. NULL when none fits.
template <typename Fits>
HWND Step(const std::vector<HWND>& items, HWND from, bool previous, Fits fits)
{
    const long n = static_cast<long>(items.size());
    long at = previous ? n : -1;
    for (long i = 0; i < n; i++)
        if (items[static_cast<size_t>(i)] == from) at = i;
    for (long k = 1; k <= n; k++) {
        long i = ((at + (previous ? -k : k)) % n + n) % n;
        if (fits(items[static_cast<size_t>(i)])) return items[static_cast<size_t>(i)];
    }
    return nullptr;
}

}  // namespace

std::vector<HWND> DialogGroup(HWND control)
{
    Window* w = FindWindow(control);
    if (!w) return {};
    std::vector<HWND> siblings = Children(w->parent);
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != control) at++;
    if (at == siblings.size()) return {};
    size_t first = at;
    while (first > 0 && !HasStyle(siblings[first], WS_GROUP)) first--;
    size_t end = at + 1;
    while (end < siblings.size() && !HasStyle(siblings[end], WS_GROUP)) end++;
    return std::vector<HWND>(siblings.begin() + static_cast<ptrdiff_t>(first), siblings.begin() + static_cast<ptrdiff_t>(end));
}

HWND NextTabItem(HWND dialog, HWND from, bool previous)
{
    return Step(Children(dialog), from, previous, [](HWND h) { return Reachable(h) && HasStyle(h, WS_TABSTOP); });
}

HWND NextGroupItem(HWND from, bool previous)
{
    return Step(DialogGroup(from), from, previous, Reachable);
}

}  // namespace user

// GetDlgItem (user)
// The first child with the id, compared as 16-bit words.
HWND GetDlgItem(HWND dialog, int id)
{
    if (!user::FindWindow(dialog)) return nullptr;
    for (HWND child : user::Children(dialog))
        if (LOWORD(static_cast<DWORD>(user::FindWindow(child)->controlId)) == LOWORD(static_cast<DWORD>(id))) return child;
    return nullptr;
}

// GetDlgCtrlID (user)
// 0 for a window that is not a child.
int GetDlgCtrlID(HWND control)
{
    user::Window* w = user::FindWindow(control);
    return w && (w->style & WS_CHILD) ? w->controlId : 0;
}

// SetDlgItemText (user)
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) { return SetWindowText(GetDlgItem(dialog, id), text); }

// GetDlgItemText (user)
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) { return GetWindowText(GetDlgItem(dialog, id), buffer, size); }

// SendDlgItemMessage (user)
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, msg, wParam, lParam) : 0;
}
