// One tick of the saver with the built-in film: Animate (the step, the
// frame's decode, the stretch onto the screen, the erased strips), alone and
// with the present that follows it, on screens of growing size. The cost
// must follow the sprite's size, not the screen's.
#include "app/saver_app.h"
#include "display/sprite_wnd.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/screen.h"
#include "res/builtin_film.h"
#include "res/resources.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The saver running on a w × h headless screen with the built-in film, as
// saver mode starts it.
CSpriteWnd* StartSaver(int w, int h)
{
    headless::Reset();
    headless::SetScreenSize(w, h);
    RegisterModuleResources(SaverResources());
    HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE, g_builtinFilmSize);
    std::memcpy(GlobalLock(image), g_builtinFilm, g_builtinFilmSize);
    GlobalUnlock(image);
    theApp.m_pFilm = new CFilm;
    if (!theApp.m_pFilm->Load(image)) return nullptr;
    GlobalFree(image);
    theApp.m_filmInfo = theApp.m_pFilm->m_info;
    auto* wnd = new CSpriteWnd;
    if (!wnd->StartSaver()) return nullptr;
    gdi::PresentScreen();
    return wnd;
}

void StopSaver(CSpriteWnd* wnd)
{
    if (wnd) DestroyWindow(wnd->m_hWnd);  // the object deletes itself
    delete theApp.m_pFilm;
    theApp.m_pFilm = nullptr;
    theApp.m_filmInfo = FilmInfo{};
    headless::Reset();
}

void BM_Animate(benchmark::State& state)
{
    CSpriteWnd* wnd = StartSaver(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!wnd) {
        state.SkipWithError("the saver did not start");
        return;
    }
    for (auto _ : state) wnd->Animate();
    state.counters["sprite_pixels"] = theApp.m_filmInfo.cxDisplay * theApp.m_filmInfo.cyDisplay;
    StopSaver(wnd);
}
BENCHMARK(BM_Animate)->Args({1024, 768})->Args({3840, 2160});

void BM_AnimateAndPresent(benchmark::State& state)
{
    CSpriteWnd* wnd = StartSaver(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!wnd) {
        state.SkipWithError("the saver did not start");
        return;
    }
    for (auto _ : state) {
        wnd->Animate();
        gdi::PresentScreen();
    }
    StopSaver(wnd);
}
BENCHMARK(BM_AnimateAndPresent)->Args({1024, 768})->Args({3840, 2160});

}  // namespace

BENCHMARK_MAIN();
