// What tests may ask of the layer on Windows that no Windows call tells:
// plain types only, for test sources that never see windows.h.
#pragma once

#include <cstddef>

namespace w16::probe {

// Palettes and brushes made through the layer and not yet deleted.
size_t LiveGdiObjects();

// A device context of the system's on a 32-bit bitmap of this size in
// memory, black at first: a screen of a known size for drawing tests. The
// pointer is the context's handle.
void* MakeSurface(int width, int height);
// A pixel of it as 0xRRGGBB.
unsigned SurfacePixel(void* surface, int x, int y);
void FreeSurface(void* surface);

}  // namespace w16::probe
