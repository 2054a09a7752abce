// The executable's version resource and module definition.
#include "res/version.h"
#include "res/version_info.h"

const char g_szFileVersion[] = VISTRANE_FILE_VERSION;
const char g_szModuleDescription[] = "SCRNSAVE: Vistrane16";
const WORD g_nLocalHeapSize = 1024;
const WORD g_nStackSize = 10240;
