// CWinApp (framework): construction and the profile operations.
#include "platform/framework/cwinapp.h"
#include "platform/kernel/kernel.h"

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
    return WritePrivateProfileString(section, entry, text, m_pszProfileName);
}

// CWinApp::WriteProfileString (framework)
// An empty value is written as empty; the key stays.
BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    return WritePrivateProfileString(section, entry, value, m_pszProfileName);
}
