// How many GDI objects (palettes, brushes) the program holds, for tests
// that check that what was made is deleted: the layer's own count on
// Linux, the shims' count of the objects they made on Windows
// (gdi_probe.cpp).
#pragma once

#include <cstddef>

namespace test_support {

size_t LiveGdiObjects();

}  // namespace test_support
