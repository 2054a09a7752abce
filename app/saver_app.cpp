// CSaverApp: the one application object.
#include "app/saver_app.h"

#include <string>

#include "res/icon128.xpm"

namespace {

// Letters A to Z match regardless of case, everything else exactly.
bool SameSwitch(const char* a, const char* b)
{
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (; *a && *b; a++, b++)
        if (fold(*a) != fold(*b)) return false;
    return *a == *b;
}

// Icon 128 as XPM text, until the program's resource table comes: the
// configuration dialog shows it.
std::string XpmText(const char* const* rows, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; i++) text += "\"" + std::string(rows[i]) + "\",\n";
    return text;
}
const std::string kIcon32 = XpmText(icon128_32, std::size(icon128_32));
const std::string kIcon16 = XpmText(icon128_16, std::size(icon128_16));
const char* const kIconImages[] = {kIcon32.c_str(), kIcon16.c_str()};
const IconResource kIcons[] = {{128, nullptr, kIconImages, 2}};
const ModuleResources kResources = {nullptr, 0, kIcons, 1, nullptr, 0};

}  // namespace

CSaverApp::CSaverApp() { RegisterModuleResources(&kResources); }

// The configuration rows of the mode table; the saver comes with its own
// windows, and until then every other command line ends the program.
BOOL CSaverApp::InitInstance()
{
    if (SameSwitch(m_lpCmdLine, "/c") || SameSwitch(m_lpCmdLine, "-c") || SameSwitch(m_lpCmdLine, "c")) {
        DoConfigure(CWnd::FromHandle(GetActiveWindow()));
        return FALSE;
    }
    if (m_lpCmdLine[0] == '\0') {
        DoConfigure(nullptr);
        return FALSE;
    }
    return FALSE;
}

CSaverApp theApp;
