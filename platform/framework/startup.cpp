// The framework's start-up: AfxWinMain and the application's names.
#include "platform/framework/cwinapp.h"
#include "platform/host.h"
#include "platform/win.h"

#include <cstring>

// AfxProfileNameFor (framework)
// The executable's path loses its extension only when that is a dot and
// three characters ("VISTRANE.SCR" gives "VISTRANE.INI"); a name without
// one keeps all of it ("vistrane" gives "vistrane.INI").
CString AfxProfileNameFor(const char* modulePath)
{
    CString path(modulePath);
    int n = path.GetLength();
    if (n >= 4 && path[n - 4] == '.' && path.Right(3).Find('/') < 0 && path.Right(3).Find('.') < 0) path = path.Left(n - 4);
    char title[MAX_PATH];
    if (GetFileTitle(path, title, sizeof title) != 0) return CString(".INI");
    return CString(title) + ".INI";
}

// CWinApp::InitFromArguments (framework)
void CWinApp::InitFromArguments(int argc, char** argv)
{
    m_bProfileWriteFailed = FALSE;  // a new run has written nothing yet
    m_bFailureToReport = FALSE;
    m_strCmdLine = host::CommandLine(argc, argv);
    m_lpCmdLine = m_strCmdLine;

    char module[MAX_PATH];
    GetModuleFileName(m_hInstance, module, sizeof module);
    char title[MAX_PATH];
    m_strExeName = GetFileTitle(module, title, sizeof title) == 0 ? CString(title) : CString();
    m_pszExeName = m_strExeName;
    m_strProfileName = AfxProfileNameFor(module);
    m_pszProfileName = m_strProfileName;

    if (!m_pszAppName) {
        char appTitle[256];
        m_strAppName = LoadString(m_hInstance, AFX_IDS_APP_TITLE, appTitle, sizeof appTitle) > 0 ? CString(appTitle) : m_strExeName;
        m_pszAppName = m_strAppName;
    }
}

// AfxWinMain (framework)
int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    if (int code = host::AnswerOwnOptions(argc, argv); code >= 0) return code;
    host::StartProgram();
    app->InitFromArguments(argc, argv);
    BOOL running = app->InitInstance();
    app->ReportProfileWriteFailure();
    int code = running ? app->Run() : app->ExitInstance();
    app->ReportProfileWriteFailure();
    if (code == 0 && app->ProfileWriteFailed()) code = 1;
    // The display is let go (SDL_Quit) before static objects go.
    host::EndProgram();
    return code;
}
