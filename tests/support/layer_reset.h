// The layer back to its state at start, between tests that run the
// program's own code, with the trace's clock at 0: on Linux the headless
// backend's reset (no backend runs, so the clock reads 0); on Windows the
// layer keeps nothing of its own that such tests touch, and the trace's
// clock is held at 0.
#pragma once

#ifdef _WIN32
#include "platform/trace/trace.h"
namespace test_support {
inline uint32_t ZeroClock() { return 0; }
inline void ResetLayer() { trace::SetClock(ZeroClock); }
}  // namespace test_support
#else
#include "platform/backend/headless/headless.h"
namespace test_support {
inline void ResetLayer() { headless::Reset(); }
}  // namespace test_support
#endif
