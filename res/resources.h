// The program's resources as data: icon 128, the invisible cursor 131 and
// the string table. The application registers them once, before the
// framework loads any of them.
#pragma once

#include "platform/win.h"

constexpr WORD IDI_VISTRANE = 128;      // the program's icon, 32 × 32 and 16 × 16
constexpr WORD IDC_INVISIBLE = 131;     // 32 × 32, nothing of it shows
constexpr UINT IDS_APP_TITLE = 0xE000;  // 57344: "Vistrane"

// The tables, made on the first call and kept for the rest of the program.
const ModuleResources* SaverResources();
