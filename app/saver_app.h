// CSaverApp: the program's application object.
#pragma once

#include "platform/afx.h"

class CSaverApp : public CWinApp {
public:
    CSaverApp();
    BOOL InitInstance() override;
};
