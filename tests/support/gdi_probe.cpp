// LiveGdiObjects on each system.
#include "tests/support/gdi_probe.h"

#ifdef _WIN32
#include "platform/win32/probe.h"
#else
#include "platform/gdi/gdi_object.h"
#endif

namespace test_support {

#ifdef _WIN32
// Just one of these two definitions is compiled, both with the header's signature, so callers need
// no platform conditional.
size_t LiveGdiObjects() { return w16::probe::LiveGdiObjects(); }
#else
size_t LiveGdiObjects() { return gdi::LiveObjects(); }
#endif

}  // namespace test_support
