// The executable's version resource and module definition, as data.
#pragma once

#include "platform/win.h"

extern const char g_szFileVersion[];        // the version resource's file version: "1.00"
extern const char g_szModuleDescription[];  // "SCRNSAVE: Vistrane16": what marks a screen saver
extern const WORD g_nLocalHeapSize;         // bytes of local heap: 1024
extern const WORD g_nStackSize;             // bytes of stack: 10240
