// Resetting the whole layer (tests).
#include "platform/layer.h"
#include "platform/backend/backend.h"
#include "platform/framework/cwnd.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/kernel.h"
#include "platform/user/internal.h"

namespace layer {

// Each module clears its own state. One that gains process-wide state needs a call here, or that
// state carries over into the next test.
void Reset()
{
    AfxResetWindowMaps();
    AfxResetWndClasses();
    user::ResetDialogs();
    user::ResetWindows();
    user::ResetHooks();
    user::ResetClasses();
    user::ResetQueue();
    user::ResetTimers();
    user::ResetInput();
    user::ResetCursor();
    user::ResetResources();
    gdi::ResetObjects();
    gdi::ResetScreen();
    ClearProfileOverrides();
    // Comes last, so every reset above runs before the backend shuts down.
    backend::Shutdown();
}

}  // namespace layer
