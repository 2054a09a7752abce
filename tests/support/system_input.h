// Real input for the layer's tables in the Windows build: keys through the
// system's input queue (SendInput), as a keyboard gives them, for test
// sources that never see windows.h. On Linux the tables script the
// headless backend instead.
#pragma once

namespace test_support {

// A key goes down or up (a virtual-key code).
void SystemKey(int vk, bool down);

}  // namespace test_support
