// CCmdTarget: message maps (framework).
#include "platform/framework/cmdtarget.h"

// CCmdTarget::GetThisMessageMap (framework)
// The root of every map: no entries, no base.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

// CCmdTarget::GetMessageMap (framework)
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// CCmdTarget::OnCmdMsg (framework)
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode)
{
    // GetMessageMap is virtual, so the walk starts at the object's most derived class and moves
    // towards CCmdTarget. The first match wins, which lets a derived entry replace a base one.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->nMessage; e++) {
            // The range includes both ends; ON_CONTROL stores the same id twice to match a single
            // command.
            if (e->nMessage != WM_COMMAND || e->nCode != static_cast<UINT>(nCode) || nID < e->nID || nID > e->nLastID) continue;
            (this->*(e->pfn))();
            return TRUE;
        }
        // A map that names itself as its base would otherwise loop forever.
        if (map->pfnGetBaseMap == nullptr || map->pfnGetBaseMap() == map) break;
    }
    return FALSE;
}
