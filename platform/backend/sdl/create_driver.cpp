// The SDL backend is the one this executable links.
#include "platform/backend/sdl/sdl_driver.h"

namespace backend {

Driver* CreateDriver() { return new sdl::SdlDriver(); }

}  // namespace backend
