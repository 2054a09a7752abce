// The cursor over the SDL driver's windows.
#include "platform/backend/sdl/cursor_shapes.h"

#include <vector>

namespace sdl {

namespace {

// An id without a case here gets the arrow.
SDL_SystemCursor SystemCursorOf(int id)
{
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

}  // namespace

// The cache is keyed by the shape's address, not its content, and shape must not be null here. A
// failed creation is stored as null too, so it isn't tried again until Free.
SDL_Cursor* CursorShapes::CursorFor(const backend::CursorShape* shape)
{
    auto it = m_cursors.find(shape);
    if (it != m_cursors.end()) return it->second;
    SDL_Cursor* c = nullptr;
    if (shape->systemId) {
        c = SDL_CreateSystemCursor(SystemCursorOf(shape->systemId));
    } else if (shape->width > 0 && shape->height > 0) {
        // Windows' AND/XOR masks to SDL's data/mask: mask = not AND,
        // data = not (AND xor XOR); SDL rows are a whole number of bytes.
        int w = (shape->width + 7) / 8 * 8, h = shape->height;
        // Source rows are padded to 16 bits: at width 17, srcRow is 4 and dstRow 3, so each row's
        // last byte is skipped.
        size_t srcRow = static_cast<size_t>((shape->width + 15) / 16 * 2), dstRow = static_cast<size_t>(w / 8);
        std::vector<Uint8> data(dstRow * static_cast<size_t>(h)), mask(dstRow * static_cast<size_t>(h));
        for (int y = 0; y < h; y++)
            for (size_t b = 0; b < dstRow; b++) {
                size_t i = static_cast<size_t>(y) * srcRow + b;
                uint8_t a = shape->andMask[i], x = shape->xorMask[i];
                mask[static_cast<size_t>(y) * dstRow + b] = static_cast<Uint8>(~a);
                // AND 1 with XOR 0 gives mask 0, data 0 (transparent); AND 0 with XOR 0 gives 1, 1
                // (black).
                data[static_cast<size_t>(y) * dstRow + b] = static_cast<Uint8>(~(a ^ x));
            }
        c = SDL_CreateCursor(data.data(), mask.data(), w, h, shape->hotX, shape->hotY);
    }
    m_cursors[shape] = c;
    return c;
}

void CursorShapes::Show(const backend::CursorShape* shape, bool apply)
{
    // Stored before the apply test, so Restore can show it later.
    m_shape = shape;
    m_shapeSet = true;
    if (!apply) return;
    if (!shape) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (SDL_Cursor* c = CursorFor(shape)) SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
}

// m_shape stays set, so Restore can build its cursor anew.
void CursorShapes::Free()
{
    for (auto& [shape, cursor] : m_cursors) SDL_FreeCursor(cursor);
    m_cursors.clear();
}

void CursorShapes::Restore(bool apply)
{
    // m_shapeSet tells a hidden cursor (null) from Show never called.
    if (m_shapeSet) Show(m_shape, apply);
}

}  // namespace sdl
