// CGdiObject and CBrush (framework).
#pragma once

#include "platform/gdi/gdi.h"

class CGdiObject {
public:
    CGdiObject() = default;
    // Deletes the object it holds.
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL DeleteObject();
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // A solid brush of this colour.
    explicit CBrush(COLORREF crColor);

    BOOL CreateSolidBrush(COLORREF crColor);
    operator HBRUSH() const { return static_cast<HBRUSH>(static_cast<HBRUSH__*>(m_hObject)); }
};
