// CGdiObject and CBrush (framework).
#include "platform/framework/cbrush.h"

// CGdiObject::~CGdiObject (framework)
CGdiObject::~CGdiObject() { DeleteObject(); }

// CGdiObject::DeleteObject (framework)
BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

// CBrush::CBrush (framework)
CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }

// CBrush::CreateSolidBrush (framework)
BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    if (m_hObject) return FALSE;
    m_hObject = ::CreateSolidBrush(crColor);
    return m_hObject != nullptr;
}
