// CWinApp::Run and CWinApp::OnIdle (framework): the message loop.
#include "platform/framework/cwinapp.h"

// CWinApp::OnIdle (framework)
BOOL CWinApp::OnIdle(LONG) { return FALSE; }

// CWinApp::Run (framework)
// Until the window layer's message queue exists there is no loop to run:
// the application ends at once.
int CWinApp::Run() { return ExitInstance(); }
