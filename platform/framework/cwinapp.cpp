// CWinApp (framework): construction and the profile operations.
#include "platform/framework/cwinapp.h"
#include "platform/kernel/kernel.h"
#include "platform/user/dialogs.h"

namespace {
CWinApp* g_pApp = nullptr;
}

// AfxGetApp (framework)
CWinApp* AfxGetApp() { return g_pApp; }

// AfxGetInstanceHandle (framework)
HINSTANCE AfxGetInstanceHandle() { return GetModuleHandle(nullptr); }

// CWinApp::CWinApp (framework)
CWinApp::CWinApp(const char* pszAppName)
{
    m_hInstance = GetModuleHandle(nullptr);
    if (pszAppName) {
        m_strAppName = pszAppName;
        m_pszAppName = m_strAppName;
    }
    g_pApp = this;
}

// CWinApp::~CWinApp (framework)
CWinApp::~CWinApp()
{
    if (g_pApp == this) g_pApp = nullptr;
}

// CWinApp::InitInstance (framework)
BOOL CWinApp::InitInstance() { return TRUE; }

// CWinApp::ExitInstance (framework)
int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

// CWinApp::GetProfileInt (framework)
WORD CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    return static_cast<WORD>(GetPrivateProfileInt(section, entry, defaultValue, m_pszProfileName));
}

// CWinApp::GetProfileString (framework)
// Reads into 260 bytes, so at most 259 characters arrive.
CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    char buffer[260];
    GetPrivateProfileString(section, entry, defaultValue ? defaultValue : "", buffer, sizeof buffer, m_pszProfileName);
    return CString(buffer);
}

// CWinApp::WriteProfileInt (framework)
BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value)
{
    char text[16];
    wsprintf(text, "%d", value);
    BOOL ok = WritePrivateProfileString(section, entry, text, m_pszProfileName);
    NoteProfileWrite(ok);
    return ok;
}

// CWinApp::WriteProfileString (framework)
// An empty value is written as empty; the key stays.
BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    BOOL ok = WritePrivateProfileString(section, entry, value, m_pszProfileName);
    NoteProfileWrite(ok);
    return ok;
}

// CWinApp::NoteProfileWrite (framework)
// The first failure of a batch is the one reported: its error is the
// reason the later writes share.
void CWinApp::NoteProfileWrite(BOOL ok)
{
    if (ok) return;
    DWORD error = GetLastError();
    m_bProfileWriteFailed = TRUE;
    if (!m_bFailureToReport) m_dwProfileError = error;
    m_bFailureToReport = TRUE;
}

// CWinApp::ProfileWriteFailureText (framework)
// Names the file the profile calls wrote, wherever the system keeps it.
CString CWinApp::ProfileWriteFailureText(const char* profileName, DWORD error)
{
    CString path(profileName ? profileName : "");
    char file[MAX_PATH];
    UINT length = GetProfileFilePath(profileName, file, sizeof file);
    if (length > 0 && length < sizeof file) path = file;
    char reason[256];
    DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                            sizeof reason, nullptr);
    while (n > 0 && (reason[n - 1] == '\r' || reason[n - 1] == '\n' || reason[n - 1] == ' ')) reason[--n] = '\0';
    if (n == 0) wsprintf(reason, "error %lu", static_cast<unsigned long>(error));
    return "The settings could not be saved to " + path + ": " + reason;
}

// CWinApp::ReportProfileWriteFailure (framework)
BOOL CWinApp::ReportProfileWriteFailure()
{
    if (!m_bFailureToReport) return FALSE;
    m_bFailureToReport = FALSE;
    CString text = ProfileWriteFailureText(m_pszProfileName, m_dwProfileError);
    MessageBox(nullptr, text, m_pszAppName, MB_OK | MB_ICONERROR);
    return TRUE;
}
