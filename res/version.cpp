// The executable's version resource and module definition.
#include "res/version.h"

const char g_szFileVersion[] = "1.00";
const char g_szModuleDescription[] = "SCRNSAVE: Vistrane16";
const WORD g_nLocalHeapSize = 1024;
const WORD g_nStackSize = 10240;
