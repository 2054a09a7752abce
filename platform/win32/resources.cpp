// USER on Windows: icons, strings and the tables of the layer's resources.
//
// The program's own resources are in its executable, compiled from the
// same data by the resource compiler (res/make_rc.cpp). The tables that
// RegisterModuleResources and RegisterDialogTemplates are given add dialog
// templates that the executable does not hold (tests); their icons,
// cursors and strings are the executable's.
#include "platform/win32/shim.h"
#include "platform/win32/templates.h"

#include <cstdlib>
#include <vector>

namespace w16 {

namespace {

const ModuleResources* g_resources = nullptr;

struct DialogTable {
    const DialogTemplate* templates;
    size_t count;
};

std::vector<DialogTable>& DialogTables()
{
    static std::vector<DialogTable> tables;
    return tables;
}

bool Matches(LPCSTR name, WORD id, const char* text)
{
    if (IS_INTRESOURCE(name)) return reinterpret_cast<uintptr_t>(name) == id;
    if (name[0] == '#') return std::atoi(name + 1) == id;
    return text && ::lstrcmpiA(text, name) == 0;
}

}  // namespace

const DialogTemplate* FindRegisteredDialog(LPCSTR name)
{
    for (const DialogTable& t : DialogTables())
        for (size_t i = 0; i < t.count; i++)
            if (Matches(name, t.templates[i].id, t.templates[i].name)) return &t.templates[i];
    if (!g_resources) return nullptr;
    for (size_t i = 0; i < g_resources->dialogCount; i++)
        if (Matches(name, g_resources->dialogs[i].id, g_resources->dialogs[i].name)) return &g_resources->dialogs[i];
    return nullptr;
}

// LoadIcon (user)
HICON LoadIcon(HINSTANCE hInstance, LPCSTR name) { return As<HICON>(::LoadIconA(As<::HINSTANCE>(hInstance), name)); }

// LoadString (user)
int LoadString(HINSTANCE hInstance, UINT id, LPSTR buffer, int size)
{
    return ::LoadStringA(As<::HINSTANCE>(hInstance), id, buffer, size);
}

// RegisterModuleResources (user)
const ModuleResources* RegisterModuleResources(const ModuleResources* resources)
{
    const ModuleResources* old = g_resources;
    g_resources = resources;
    return old;
}

// RegisterDialogTemplates (user)
void RegisterDialogTemplates(const DialogTemplate* templates, size_t count)
{
    if (templates && count) DialogTables().push_back({templates, count});
}

}  // namespace w16
