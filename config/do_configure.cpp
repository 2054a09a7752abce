// CSaverApp::DoConfigure: configuration mode's dialog.
#include "app/saver_app.h"

// CSaverApp::DoConfigure
// Shows the configuration dialog with this parent (NULL: none) and stores
// the settings on OK. The dialog is not there yet: nothing is shown and
// nothing is stored.
void CSaverApp::DoConfigure(CWnd* /*pParent*/) {}
