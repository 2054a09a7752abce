// CSaverApp: the program's application object.
#pragma once

#include "platform/afx.h"

class CSaverApp : public CWinApp {
public:
    CSaverApp();
    BOOL InitInstance() override;

    // The configuration mode (config/do_configure.cpp).
    void DoConfigure(CWnd* pParent);
};
