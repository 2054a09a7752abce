// The Wayland compositor's outputs.
#include "platform/backend/sdl/wayland_outputs.h"
#include "platform/backend/monitors.h"
#include "platform/trace/trace.h"

#include "xdg-output-unstable-v1-client.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <poll.h>

namespace sdl {

namespace {

// Follows the compositor's outputs from announcement to removal: the registry's listeners add and
// drop these records, and the outputs' listeners fill them in as events are dispatched, which
// happens only in Open's round trips and in TakeEvents. Outputs and ScaleAt then work from the
// stored values without asking the compositor. Place and size come from two sources, wl_output and
// xdg-output; once haveLogical is set, the second is used.
struct Output {
    uint32_t name = 0;  // the compositor's number for it
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    int geometryX = 0, geometryY = 0;  // as wl_output tells it (often 0, 0)
    int modeW = 0, modeH = 0;          // the current mode, in pixels
    int scale = 1;
    bool haveLogical = false;
    int logicalX = 0, logicalY = 0, logicalW = 0, logicalH = 0;
};

}  // namespace

// Its address is the data pointer of each listener, so it must stay put while the connection is
// open; the unique_ptr in WaylandOutputs sees to that.
struct WaylandOutputs::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* xdgManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    bool changed = false;
};

namespace {

using State = WaylandOutputs::State;

void Changed(void* data) { static_cast<State*>(data)->changed = true; }

// Listeners get the State, not the Output, so the record is looked up by the proxy that sent the
// event, whichever of its two kinds it is.
Output* Find(State* s, const void* proxy)
{
    for (auto& o : s->outputs)
        if (static_cast<const void*>(o->output) == proxy || static_cast<const void*>(o->xdg) == proxy) return o.get();
    return nullptr;
}

void OnGeometry(void* data, wl_output* output, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*, int32_t)
{
    if (Output* o = Find(static_cast<State*>(data), output)) {
        o->geometryX = x;
        o->geometryY = y;
    }
}

void OnMode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    Output* o = Find(static_cast<State*>(data), output);
    // A compositor may list modes that are not in use; only the current one gives the size.
    if (o && (flags & WL_OUTPUT_MODE_CURRENT)) {
        o->modeW = width;
        o->modeH = height;
    }
}

void OnOutputDone(void* data, wl_output*) { Changed(data); }

void OnScale(void* data, wl_output* output, int32_t factor)
{
    // Never below 1, since Outputs divides by it.
    if (Output* o = Find(static_cast<State*>(data), output)) o->scale = std::max(factor, 1);
}

// Outputs are bound at version 2 at most, and these two events came with version 4; they fill the
// listener's slots.
void OnName(void*, wl_output*, const char*) {}
void OnDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutput = {OnGeometry, OnMode, OnOutputDone, OnScale, OnName, OnDescription};

void OnLogicalPosition(void* data, zxdg_output_v1* xdg, int32_t x, int32_t y)
{
    if (Output* o = Find(static_cast<State*>(data), xdg)) {
        o->logicalX = x;
        o->logicalY = y;
        o->haveLogical = true;
    }
}

void OnLogicalSize(void* data, zxdg_output_v1* xdg, int32_t width, int32_t height)
{
    if (Output* o = Find(static_cast<State*>(data), xdg)) {
        o->logicalW = width;
        o->logicalH = height;
        o->haveLogical = true;
    }
}

void OnXdgDone(void* data, zxdg_output_v1*) { Changed(data); }
void OnXdgName(void*, zxdg_output_v1*, const char*) {}
void OnXdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutput = {OnLogicalPosition, OnLogicalSize, OnXdgDone, OnXdgName, OnXdgDescription};

// Called from both branches of OnGlobal, because an output may be announced before or after the
// xdg manager; an output that has its xdg object already is left alone.
void Watch(State* s, Output& o)
{
    if (!s->xdgManager || o.xdg) return;
    o.xdg = zxdg_output_manager_v1_get_xdg_output(s->xdgManager, o.output);
    zxdg_output_v1_add_listener(o.xdg, &kXdgOutput, s);
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* s = static_cast<State*>(data);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto o = std::make_unique<Output>();
        o->name = name;
        o->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
        wl_output_add_listener(o->output, &kOutput, s);
        Watch(s, *o);
        s->outputs.push_back(std::move(o));
        // Its size is still unknown here: until its events arrive it counts as an empty rectangle
        // at 0, 0. Its done event sets the flag again.
        s->changed = true;
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !s->xdgManager) {
        s->xdgManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
        for (auto& o : s->outputs) Watch(s, *o);
    }
}

void Release(Output& o)
{
    if (o.xdg) zxdg_output_v1_destroy(o.xdg);
    if (o.output) wl_output_destroy(o.output);
    o.xdg = nullptr;
    o.output = nullptr;
}

void OnGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* s = static_cast<State*>(data);
    // The number may be that of any global, not just an output; one that matches no output is
    // ignored.
    auto it = std::find_if(s->outputs.begin(), s->outputs.end(), [&](const auto& o) { return o->name == name; });
    if (it == s->outputs.end()) return;
    // Output has no destructor, so its proxies must go before the record is erased.
    Release(**it);
    s->outputs.erase(it);
    s->changed = true;
}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

}  // namespace

WaylandOutputs::WaylandOutputs() = default;
WaylandOutputs::~WaylandOutputs() { Close(); }

bool WaylandOutputs::Open()
{
    Close();
    wl_display* d = wl_display_connect(nullptr);
    if (!d) return false;
    m_state = std::make_unique<State>();
    m_state->display = d;
    m_state->registry = wl_display_get_registry(d);
    wl_registry_add_listener(m_state->registry, &kRegistry, m_state.get());
    // The globals, then the outputs' first events, then the xdg outputs'.
    for (int i = 0; i < 3; i++) wl_display_roundtrip(d);
    // What was learned while opening is the starting state, not a change for TakeEvents to report.
    m_state->changed = false;
    VTRACE(trace::Window, "WaylandOutputs").Int("outputs", static_cast<int>(m_state->outputs.size()));
    return true;
}

void WaylandOutputs::Close()
{
    if (!m_state) return;
    // Every proxy goes before the connection it belongs to, and the State last.
    for (auto& o : m_state->outputs) Release(*o);
    if (m_state->xdgManager) zxdg_output_manager_v1_destroy(m_state->xdgManager);
    if (m_state->registry) wl_registry_destroy(m_state->registry);
    wl_display_disconnect(m_state->display);
    m_state.reset();
}

std::vector<backend::Rect> WaylandOutputs::Outputs() const
{
    std::vector<backend::Rect> out;
    if (!m_state) return out;
    for (const auto& o : m_state->outputs) {
        if (o->haveLogical) {
            out.push_back({o->logicalX, o->logicalY, o->logicalX + o->logicalW, o->logicalY + o->logicalH});
        } else {
            // Without xdg-output the logical size is worked out: a mode of 3840 × 2160 at scale 2
            // gives 1920 × 1080.
            int w = o->modeW / o->scale, h = o->modeH / o->scale;
            out.push_back({o->geometryX, o->geometryY, o->geometryX + w, o->geometryY + h});
        }
    }
    return out;
}

int WaylandOutputs::ScaleAt(int x, int y) const
{
    if (!m_state) return 1;
    std::vector<backend::Rect> rects = Outputs();
    // Outputs gives exactly one rectangle per record, in the same order, so an index serves both.
    // Where outputs overlap, the first announced wins.
    for (size_t i = 0; i < rects.size(); i++)
        if (backend::Contains(rects[i], x, y)) return m_state->outputs[i]->scale;
    return 1;
}

int WaylandOutputs::Fd() const { return m_state ? wl_display_get_fd(m_state->display) : -1; }

bool WaylandOutputs::FlushAndCheck()
{
    if (!m_state || wl_display_get_error(m_state->display)) return false;
    wl_display* d = m_state->display;
    wl_display_flush(d);
    // Non-zero means events are queued but not dispatched. Zero announces a read, which must be
    // cancelled as none follows here; the socket itself is left to the caller's wait on Fd.
    if (wl_display_prepare_read(d) != 0) return true;
    wl_display_cancel_read(d);
    return false;
}

bool WaylandOutputs::TakeEvents()
{
    if (!m_state) return false;
    wl_display* d = m_state->display;
    // A compositor that went away changes nothing more.
    if (wl_display_get_error(d)) return false;
    // A read can be prepared only with the queue empty, so what is queued is dispatched first.
    while (wl_display_prepare_read(d) != 0)
        if (wl_display_dispatch_pending(d) < 0) return false;
    wl_display_flush(d);
    // A poll of zero time keeps this from waiting. The prepared read must end one way or the
    // other: read if something came, else cancelled.
    pollfd p{wl_display_get_fd(d), POLLIN, 0};
    if (poll(&p, 1, 0) > 0) wl_display_read_events(d);
    else wl_display_cancel_read(d);
    // Reading only queues the events; this runs the listeners, which may set the flag.
    wl_display_dispatch_pending(d);
    // However many changes arrived, they are reported once.
    bool changed = m_state->changed;
    m_state->changed = false;
    return changed;
}

}  // namespace sdl
