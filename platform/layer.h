// The layer as a whole (layer.cpp).
#pragma once

namespace layer {

// Back to the state at process start, for tests: every window, class,
// timer, queued message and input, cursor, device context and GDI object
// (but stock objects) goes without a message; window objects are let go
// (not deleted); the screen and the backend's driver are made again at
// next use.
void Reset();

}  // namespace layer
