// The cursor over the SDL driver's windows (cursor_shapes.cpp): the
// program's cursor shapes as SDL's cursors, made once per shape, and the
// one shown (or none), shown again when SDL's video starts anew.
#pragma once

#include "platform/backend/backend.h"

#include <SDL.h>

#include <map>

namespace sdl {

class CursorShapes {
public:
    CursorShapes() = default;
    CursorShapes(const CursorShapes&) = delete;
    CursorShapes& operator=(const CursorShapes&) = delete;

    // Shows the shape (NULL: hides the cursor) when apply is set; it is
    // remembered either way.
    void Show(const backend::CursorShape* shape, bool apply);
    // SDL's cursors go (before SDL's video stops).
    void Free();
    // After SDL's video started again: the shape last shown, shown again.
    void Restore(bool apply);

private:
    SDL_Cursor* CursorFor(const backend::CursorShape* shape);

    std::map<const backend::CursorShape*, SDL_Cursor*> m_cursors;
    const backend::CursorShape* m_shape = nullptr;  // the cursor shown (NULL: hidden)
    bool m_shapeSet = false;
};

}  // namespace sdl
