// vistrane on Linux: at the saver's first tick, says on standard error why
// the film named in the settings is not the one playing (unusable_film.h);
// the hook then goes, and the ticks after it cost nothing more.
#include "app/unusable_film.h"
#include "display/sprite_wnd.h"

namespace {

void FirstTick(CSpriteWnd*)
{
    g_pfnAnimateHook = NULL;
    unusable_film::Report();
}

// The hook is a constant-initialised pointer, set here before main runs.
const bool g_hooked = (g_pfnAnimateHook = FirstTick, true);

}  // namespace
