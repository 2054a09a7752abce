// vistrane-hack's glue: the animate hook.
#include "tools/vistrane-hack/hack_glue.h"
#include "app/saver_app.h"
#include "app/unusable_film.h"

#include <cmath>

namespace hack {

namespace {

// Installs a callback for each animation tick that does its set-up work when it meets a new sprite
// window and then, if asked, draws the frame rate. InstallHackGlue fills these globals, which
// OnAnimate reads, and sets the hook last. g_followed remembers the last window seen, so the
// set-up is not repeated on every tick.
bool g_showFps = false;
double g_speed = 1.0;
CSpriteWnd* g_followed = nullptr;
FpsCounter g_counter;

// In fast mode no timer runs, and the speed changes nothing.
void ScaleTimer(CSpriteWnd* pWnd)
{
    if (g_speed == 1.0 || pWnd->m_nTimer == 0) return;
    SetTimer(pWnd->m_hWnd, pWnd->m_nTimer, ScaledPeriod(theApp.m_filmInfo.nPeriod, g_speed), NULL);
}

void OnAnimate(CSpriteWnd* pWnd)
{
    if (g_followed != pWnd) {
        FollowScreen(pWnd);
        ScaleTimer(pWnd);
        g_followed = pWnd;
        unusable_film::Report();
    }
    if (!g_showFps) return;
    g_counter.Tick(GetTickCount());
    if (g_counter.HasValue()) DrawFps(FpsText(g_counter.Tenths()));
}

}  // namespace

unsigned ScaledPeriod(unsigned periodMs, double speed)
{
    // The negated comparison also catches a NaN speed, which speed <= 0 would let through. A
    // period of 125 at speed 4 gives 31.25, so 31.
    if (periodMs == 0 || !(speed > 0)) return periodMs;
    double scaled = std::round(periodMs / speed);
    return scaled < 1 ? 1u : scaled > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<unsigned>(scaled);
}

void InstallHackGlue(bool showFps, double speed)
{
    RemoveHackGlue();
    g_showFps = showFps;
    g_speed = speed;
    g_pfnAnimateHook = OnAnimate;
}

void RemoveHackGlue()
{
    g_pfnAnimateHook = NULL;
    g_showFps = false;
    g_speed = 1.0;
    g_followed = nullptr;
    g_counter = FpsCounter{};
}

}  // namespace hack
