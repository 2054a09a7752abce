// What tests may ask of the layer on Windows that no Windows call tells:
// plain types only, for test sources that never see windows.h.
#pragma once

#include <cstddef>

namespace w16::probe {

// Palettes and brushes made through the layer and not yet deleted.
size_t LiveGdiObjects();

}  // namespace w16::probe
