// The Wayland compositor's outputs, on a connection of the backend's own
// (wayland_outputs.cpp): which there are, where they lie on the desktop and
// how large they are, and when that changes. SDL sees outputs that come,
// but not those that go or change; this tells the backend when to look
// again. Nothing here includes Wayland's headers in its header.
#pragma once

#include "platform/backend/backend.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sdl {

class WaylandOutputs {
public:
    WaylandOutputs();
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;
    ~WaylandOutputs();

    // Connects to the compositor of WAYLAND_DISPLAY and learns its outputs;
    // false when there is none.
    bool Open();
    void Close();

    // The outputs, in the order the compositor announced them: their
    // places and sizes on the desktop (logical pixels).
    std::vector<backend::Rect> Outputs() const;
    // The scale of the output at (x, y) (logical pixels): its
    // wl_output.scale, 1 where there is no output.
    int ScaleAt(int x, int y) const;
    // Takes what arrived, without waiting; true when an output came, went
    // or changed since the last call.
    bool TakeEvents();
    // The connection's descriptor for a wait (-1 when closed).
    int Fd() const;
    // Sends what is buffered; whether events wait to be taken already.
    bool FlushAndCheck();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace sdl
