// The cursor: shapes, visibility, position (user).
#include "platform/trace/trace.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace user {

namespace {

// Keeps one Cursor object for each system number or resource loaded so far and uses the object's
// address as its HCURSOR. LoadCursor finds or builds the object, SetCursor makes it current and
// ShowCursor moves a display count; the last two end in Apply, which alone tells the backend what
// to draw. The position calls take a separate path through ClampToDesktop. ResetCursor clears the
// list and the state together, because the current and shown pointers point into that list.
struct Cursor {
    backend::CursorShape shape;
    WORD number;       // the resource or system cursor's number, for the trace
    const void* from;  // the resource it was loaded from (NULL: system)
    bool transparent;  // nothing of it shows
};

// Each Cursor has its own allocation, so handles and g_current stay valid when the vector grows.
std::vector<std::unique_ptr<Cursor>>& Cursors()
{
    static std::vector<std::unique_ptr<Cursor>> cursors;
    return cursors;
}

Cursor* g_current = nullptr;
bool g_currentSet = false;
int g_showCount = 0;
const Cursor* g_shown = nullptr;
bool g_shownValid = false;
// What the program's cursor positions add to the desktop's: the sum of the
// system's own moves of the pointer (InputCursorMovedBySystem), negated.
int g_offsetX = 0, g_offsetY = 0;

int16_t Clip16(int v) { return static_cast<int16_t>(std::clamp(v, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX))); }

constexpr WORD kArrow = 32512;

Cursor* Find(HCURSOR h)
{
    // The handle is only compared, never dereferenced, so a value that is no live cursor gives
    // null.
    for (auto& c : Cursors())
        if (reinterpret_cast<HCURSOR>(c.get()) == h) return c.get();
    return nullptr;
}

HCURSOR HandleOf(Cursor* c) { return reinterpret_cast<HCURSOR>(c); }

bool KnownSystemCursor(WORD id) { return id >= 32512 && id <= 32650; }

Cursor* SystemCursor(WORD id)
{
    // The test of from keeps a resource cursor with the same number from being taken for the
    // system's.
    for (auto& c : Cursors())
        if (!c->from && c->number == id) return c.get();
    auto c = std::make_unique<Cursor>();
    c->shape.systemId = id;
    c->shape.width = c->shape.height = 32;
    c->number = id;
    c->from = nullptr;
    c->transparent = false;
    Cursors().push_back(std::move(c));
    return Cursors().back().get();
}

Cursor* ResourceCursor(const CursorResource* r)
{
    for (auto& c : Cursors())
        if (c->from == r) return c.get();
    auto c = std::make_unique<Cursor>();
    int w = r->width > 0 ? r->width : 0, h = r->height > 0 ? r->height : 0;
    // A mask has one bit per pixel, and its rows are padded to 16 bits: a width of 20 gives 35 /
    // 16 = 2 words, so 4 bytes.
    size_t rowBytes = static_cast<size_t>((w + 15) / 16 * 2);
    size_t bytes = rowBytes * static_cast<size_t>(h);
    c->shape.width = w;
    c->shape.height = h;
    c->shape.hotX = r->hotX;
    c->shape.hotY = r->hotY;
    c->shape.andMask.assign(r->andMask ? r->andMask : nullptr, r->andMask ? r->andMask + bytes : nullptr);
    c->shape.xorMask.assign(r->xorMask ? r->xorMask : nullptr, r->xorMask ? r->xorMask + bytes : nullptr);
    // A missing mask is empty up to here. It is filled with AND bits of 1 and XOR bits of 0, which
    // leave the screen as it is.
    c->shape.andMask.resize(bytes, 0xFF);
    c->shape.xorMask.resize(bytes, 0x00);
    bool transparent = true;
    for (int y = 0; y < h && transparent; y++)
        for (int x = 0; x < w; x++) {
            size_t i = static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8);
            int bit = 0x80 >> (x % 8);
            // A pixel shows nothing only with its AND bit 1 and its XOR bit 0, and one other pixel
            // settles the matter. The leftmost pixel is the high bit: x = 10 is bit 0x20 of byte
            // 1. A cursor without pixels stays transparent.
            if (!(c->shape.andMask[i] & bit) || (c->shape.xorMask[i] & bit)) {
                transparent = false;
                break;
            }
        }
    c->number = r->id;
    c->from = r;
    c->transparent = transparent;
    Cursors().push_back(std::move(c));
    return Cursors().back().get();
}

Cursor* Current()
{
    if (!g_currentSet) {
        g_current = SystemCursor(kArrow);
        g_currentSet = true;
    }
    return g_current;
}

// The backend shows the current cursor while the display count is 0 or
// more; a NULL or wholly transparent cursor is hidden.
void Apply()
{
    Cursor* c = Current();
    const Cursor* effective = g_showCount >= 0 && c && !c->transparent ? c : nullptr;
    // Comparing pointers is enough, as a Cursor's shape does not change once it is in the list.
    if (g_shownValid && effective == g_shown) return;
    g_shown = effective;
    g_shownValid = true;
    backend::Get().ShowCursorShape(effective ? &effective->shape : nullptr);
}

void TraceCursor(trace::Event& e, const char* key, const Cursor* c)
{
    if (c) e.UInt(key, c->number);
    else e.Null(key);
}

}  // namespace

void CursorPosition(int& x, int& y)
{
    backend::Get().CursorPos(x, y);
    ClampToDesktop(x, y);
}

void InputCursorMovedBySystem(int dx, int dy)
{
    g_offsetX -= dx;
    g_offsetY -= dy;
    VTRACE(trace::Cursor, "CursorMovedBySystem").Int("dx", dx).Int("dy", dy).Int("offsetX", g_offsetX).Int("offsetY", g_offsetY);
}

void ResetCursor()
{
    g_offsetX = g_offsetY = 0;
    Cursors().clear();
    g_current = nullptr;
    g_currentSet = false;
    g_showCount = 0;
    g_shown = nullptr;
    g_shownValid = false;
}

}  // namespace user

// LoadCursor (user)
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name)
{
    user::Cursor* c = nullptr;
    if (!hInstance) {
        if (IS_INTRESOURCE(name) && user::KnownSystemCursor(static_cast<WORD>(reinterpret_cast<uintptr_t>(name))))
            c = user::SystemCursor(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
    } else if (const CursorResource* r = user::FindCursorResource(name)) {
        c = user::ResourceCursor(r);
    }
    if (trace::On(trace::Cursor)) {
        trace::Event e(trace::Cursor, "LoadCursor");
        if (IS_INTRESOURCE(name)) e.UInt("name", reinterpret_cast<uintptr_t>(name));
        else e.Str("name", name);
        user::TraceCursor(e, "result", c);
    }
    return c ? user::HandleOf(c) : nullptr;
}

// SetCursor (user)
// A handle that is not a cursor counts as NULL.
HCURSOR SetCursor(HCURSOR cursor)
{
    // Must come before g_current is assigned: it also sets g_currentSet, without which a first
    // SetCursor(NULL) would turn back into the arrow.
    user::Cursor* old = user::Current();
    user::Cursor* c = user::Find(cursor);
    user::g_current = c;
    if (trace::On(trace::Cursor)) {
        trace::Event e(trace::Cursor, "SetCursor");
        user::TraceCursor(e, "cursor", c);
        user::TraceCursor(e, "result", old);
    }
    user::Apply();
    return old ? user::HandleOf(old) : nullptr;
}

// ShowCursor (user)
int ShowCursor(BOOL show)
{
    // The count has no limits, so hides and shows must balance: after two hides (-2), one show
    // gives -1 and the cursor stays hidden.
    user::g_showCount += show ? 1 : -1;
    VTRACE(trace::Cursor, "ShowCursor").Bool("show", show != FALSE).Int("result", user::g_showCount);
    user::Apply();
    return user::g_showCount;
}

// GetCursorPos (user)
BOOL GetCursorPos(LPPOINT point)
{
    if (!point) return FALSE;
    int x, y;
    user::CursorPosition(x, y);
    *point = {user::Clip16(x + user::g_offsetX), user::Clip16(y + user::g_offsetY)};
    VTRACE(trace::Cursor, "GetCursorPos").Int("x", point->x).Int("y", point->y);
    return TRUE;
}

// SetCursorPos (user)
// The cursor goes to the nearest point of a monitor: with monitors beside
// the screen, positions beyond its edges are theirs. It makes a mouse
// move, to where the cursor already is as well. After the system's own
// moves of the pointer the position is the program's, offset as
// GetCursorPos's.
BOOL SetCursorPos(int x, int y)
{
    VTRACE(trace::Cursor, "SetCursorPos").Int("x", x).Int("y", y);
    int cx = x - user::g_offsetX, cy = y - user::g_offsetY;
    user::ClampToDesktop(cx, cy);
    backend::Get().WarpCursor(cx, cy);
    user::InputMouseMove(cx, cy, true);
    return TRUE;
}
