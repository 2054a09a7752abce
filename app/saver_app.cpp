// CSaverApp: the one application object.
#include "app/saver_app.h"

// CSaverApp::CSaverApp
// No name goes to CWinApp: the framework takes the title from the string
// resources.
CSaverApp::CSaverApp() : m_filmInfo{}, m_pFilm(NULL) {}

// CSaverApp::~CSaverApp
// The film has gone in ExitInstance; nothing is left to delete here.
CSaverApp::~CSaverApp() {}

// The modes come with the saver and the configuration dialog; until then
// every command line ends the program at once.
BOOL CSaverApp::InitInstance() { return FALSE; }

CSaverApp theApp;
