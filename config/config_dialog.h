// CConfigDialog: the configuration dialog (template 131). It edits the
// film's path, the motion and the two animation switches, and carries the
// two "Network" names through unchanged in hidden fields.
#pragma once

#include "platform/afx.h"

#include <cstdint>

class CConfigDialog : public CDialog {
public:
    explicit CConfigDialog(CWnd* pParent);
    ~CConfigDialog() override;

    int16_t m_bFast;
    CString m_strFilm;
    int16_t m_bAutoReverse;
    CString m_strLeft;
    CString m_strRight;
    int16_t m_bBouncing;
    int16_t m_bWandering;  // the other radio button's state; never stored

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // "Change...": the file chooser, starting from the current path.
    void OnChange();

    DECLARE_MESSAGE_MAP()
};
