// CWinApp (framework): the application object, its start-up and its
// profile operations.
#pragma once

#include "platform/framework/cstring.h"
#include "platform/wintypes.h"

class CWnd;

class CWinApp {
public:
    // The one application object registers itself; AfxGetApp returns it.
    explicit CWinApp(const char* pszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The message loop with idle processing; returns ExitInstance's result
    // when WM_QUIT arrives.
    virtual int Run();
    virtual BOOL OnIdle(LONG lCount);
    virtual int ExitInstance();

    // Profile operations on m_pszProfileName. GetProfileInt returns the
    // unsigned 16-bit value that callers keep in 16-bit integers.
    WORD GetProfileInt(const char* section, const char* entry, int defaultValue);
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);

    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    const char* m_lpCmdLine = "";
    CWnd* m_pMainWnd = nullptr;
    const char* m_pszExeName = nullptr;
    const char* m_pszProfileName = nullptr;

    // Start-up (startup.cpp): the command line from the arguments, joined
    // by single blanks, and the profile name from the executable's name.
    void InitFromArguments(int argc, char** argv);

private:
    CString m_strAppName;
    CString m_strCmdLine;
    CString m_strExeName;
    CString m_strProfileName;
};

CWinApp* AfxGetApp();

// The settings file's name for an executable's full path: its file name,
// without an extension of a dot and three characters, with ".INI".
CString AfxProfileNameFor(const char* modulePath);

// The framework's start: the application object's InitInstance, then Run,
// or ExitInstance when InitInstance fails. Returns the exit code.
int AfxWinMain(int argc, char** argv);
