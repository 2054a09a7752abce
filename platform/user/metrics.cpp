// System metrics (user).
#include "platform/gdi/screen.h"
#include "platform/user/internal.h"

// GetSystemMetrics (user)
// The screen is the layer's screen surface, as large as the backend's.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return gdi::Screen().width;
    case SM_CYSCREEN: return gdi::Screen().height;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}
