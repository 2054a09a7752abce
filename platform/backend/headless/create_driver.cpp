// The headless backend is the one this executable links.
#include "platform/backend/headless/headless_driver.h"

namespace backend {

Driver* CreateDriver() { return new headless::HeadlessDriver(); }

}  // namespace backend
