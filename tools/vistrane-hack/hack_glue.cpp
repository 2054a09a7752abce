// vistrane-hack's glue: the animate hook.
#include "tools/vistrane-hack/hack_glue.h"

namespace hack {

namespace {

bool g_showFps = false;
CSpriteWnd* g_followed = nullptr;
FpsCounter g_counter;

void OnAnimate(CSpriteWnd* pWnd)
{
    if (g_followed != pWnd) {
        FollowScreen(pWnd);
        g_followed = pWnd;
    }
    if (!g_showFps) return;
    g_counter.Tick(GetTickCount());
    if (g_counter.HasValue()) DrawFps(FpsText(g_counter.Tenths()));
}

}  // namespace

void InstallHackGlue(bool showFps)
{
    RemoveHackGlue();
    g_showFps = showFps;
    g_pfnAnimateHook = OnAnimate;
}

void RemoveHackGlue()
{
    g_pfnAnimateHook = NULL;
    g_showFps = false;
    g_followed = nullptr;
    g_counter = FpsCounter{};
}

}  // namespace hack
