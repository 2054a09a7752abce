// The saver started as saver mode starts it, with the built-in film, on
// whatever backend the benchmark links (the screen is the backend's).
#pragma once

#include "app/saver_app.h"
#include "display/sprite_wnd.h"
#include "platform/gdi/screen.h"
#include "res/builtin_film.h"
#include "res/resources.h"

#include <cstring>

namespace bench {

// The window, after its first tick and a present of the whole screen; NULL
// when the film does not load or the window cannot start.
inline CSpriteWnd* StartBuiltinSaver()
{
    RegisterModuleResources(SaverResources());
    HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE, g_builtinFilmSize);
    std::memcpy(GlobalLock(image), g_builtinFilm, g_builtinFilmSize);
    GlobalUnlock(image);
    theApp.m_pFilm = new CFilm;
    const bool loaded = theApp.m_pFilm->Load(image);
    GlobalFree(image);
    if (!loaded) return nullptr;
    theApp.m_filmInfo = theApp.m_pFilm->m_info;
    auto* wnd = new CSpriteWnd;
    if (!wnd->StartSaver()) return nullptr;
    gdi::PresentScreen();
    return wnd;
}

inline void StopBuiltinSaver(CSpriteWnd* wnd)
{
    if (wnd) DestroyWindow(wnd->m_hWnd);  // the object deletes itself
    delete theApp.m_pFilm;
    theApp.m_pFilm = nullptr;
    theApp.m_filmInfo = FilmInfo{};
}

}  // namespace bench
