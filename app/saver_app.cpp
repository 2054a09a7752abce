// CSaverApp: the one application object.
#include "app/saver_app.h"

CSaverApp::CSaverApp() {}

// The modes come with the saver and the configuration dialog; until then
// every command line ends the program at once.
BOOL CSaverApp::InitInstance() { return FALSE; }

CSaverApp theApp;
