// The one header the program includes for the system's calls: types,
// handles, messages and functions of the Windows-style layer.
#pragma once

#include "platform/wintypes.h"
#include "platform/kernel/kernel.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "platform/user/dialogs.h"
#include "platform/user/commdlg.h"
