// Dialog templates as data, for the system's dialog manager (dialog.cpp,
// resources.cpp).
#pragma once

#include "platform/win32/shim.h"

#include <vector>

namespace w16 {

// A template the layer was given (RegisterDialogTemplates, or the module
// tables) by number, "#number" or name; NULL when none.
const DialogTemplate* FindRegisteredDialog(LPCSTR name);

// The template in the system's binary layout (DLGTEMPLATE and its items),
// aligned for DialogBoxIndirectParam.
std::vector<WORD> BinaryTemplate(const DialogTemplate& dialog);

}  // namespace w16
