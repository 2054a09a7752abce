// Data exchange between a window object's members and its controls
// (framework): CDataExchange, DDX_Check, DDX_Text.
//
//   void CConfigDialog::DoDataExchange(CDataExchange* pDX)
//   {
//       DDX_Check(pDX, 1007, m_bFast);
//       DDX_Text(pDX, 1000, m_strFilm);
//   }
//
// The direction is m_bSaveAndValidate: FALSE moves members to controls,
// TRUE controls to members. A control that does not exist takes no part
// (a warning in the trace).
#pragma once

#include "platform/framework/cstring.h"
#include "platform/wintypes.h"

#include <cstdint>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control with this id, NULL when there is none.
    HWND PrepareCtrl(int nIDC);
};

// A check box or radio button and a 16-bit member. Towards the control a
// value outside 0 to 2 first becomes 0 (in the member too), then it is the
// button's check state (BM_SETCHECK; a button without a third state shows
// 2 as checked); towards the member, the member takes the button's state
// (BM_GETCHECK: 0 or 1, or 2 for a 3-state box).
void DDX_Check(CDataExchange* pDX, int nIDC, int16_t& value);
// A control's whole text and a string, hidden controls included.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
