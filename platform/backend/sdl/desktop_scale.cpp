// The scale the program's screen is drawn at.
#include "platform/backend/sdl/desktop_scale.h"
#include "platform/backend/display_scale.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/trace/trace.h"

#include <X11/Xlib.h>
// Xlib's macro would clash with the trace's Bool().
#undef Bool

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace sdl {

namespace {

// The X server's resources (RESOURCE_MANAGER, as xrdb sets them), on a
// connection of a moment's.
std::string X11Resources()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return {};
    const char* text = XResourceManagerString(d);
    std::string resources = text ? text : "";
    XCloseDisplay(d);
    return resources;
}

}  // namespace

Scale ChooseScale(const Video& video, int outputScale)
{
    Scale scale;
    scale.unit = video.wayland ? std::clamp(outputScale, backend::kMinScale, backend::kMaxScale) : 1;
    const char* from = "desktop";
    const char* asked = std::getenv("VISTRANE_SCALE");
    std::optional<int> fromEnv = asked && *asked ? backend::ParseScale(asked) : std::nullopt;
    if (asked && *asked && !fromEnv) {
        VTRACE(trace::Window, "DisplayScale").Str("warn", std::string("VISTRANE_SCALE is not 1 to 8: ") + asked);
    }
    if (GetOptions().scale >= backend::kMinScale && GetOptions().scale <= backend::kMaxScale) {
        scale.factor = GetOptions().scale;
        from = "option";
    } else if (fromEnv) {
        scale.factor = *fromEnv;
        from = "VISTRANE_SCALE";
    } else if (video.wayland) {
        scale.factor = scale.unit;
    } else if (video.x11) {
        scale.factor = backend::X11DesktopScale(X11Resources(), std::getenv("GDK_SCALE"));
    }
    VTRACE(trace::Window, "DisplayScale").Int("scale", scale.factor).Int("unit", scale.unit).Str("from", from);
    return scale;
}

}  // namespace sdl
