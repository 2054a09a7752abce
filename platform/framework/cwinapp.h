// CWinApp (framework): the application object, its start-up and its
// profile operations.
#pragma once

#include "platform/framework/cmdtarget.h"
#include "platform/framework/cstring.h"
#include "platform/user/user.h"
#include "platform/wintypes.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // The one application object registers itself; AfxGetApp returns it.
    explicit CWinApp(const char* pszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The message loop with idle processing: while no message is waiting,
    // OnIdle with a count from 0 that rises by one per call, until it
    // returns FALSE or a message arrives; after each message the count
    // starts at 0 again. A loop whose idle processing keeps asking for more
    // (it never waits) is paced to the display's refresh, one pass per
    // picture. Returns ExitInstance's result when WM_QUIT arrives.
    virtual int Run();
    // Count 0: TRUE (one more pass); from 1 on: deletes the temporary
    // window objects and returns FALSE.
    virtual BOOL OnIdle(LONG lCount);
    // The exit code of WM_QUIT (0 when the loop never ran).
    virtual int ExitInstance();

    // Profile operations on m_pszProfileName. GetProfileInt returns the
    // unsigned 16-bit value that callers keep in 16-bit integers.
    WORD GetProfileInt(const char* section, const char* entry, int defaultValue);
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);

    // The settings are never lost without a word: a profile write that
    // fails is remembered (the first one's error), and the
    // framework reports it in a message box, "The settings could not be
    // saved to PATH: REASON", once InitInstance has returned (so after the
    // configuration's OK and all its writes) and again when the program
    // ends, for writes made meanwhile; each failure is reported once.
    // AfxWinMain then ends with exit code 1 rather than 0. TRUE when a
    // failure was reported.
    BOOL ReportProfileWriteFailure();
    // Whether any profile write of this run has failed.
    BOOL ProfileWriteFailed() const { return m_bProfileWriteFailed; }
    // The message for a failed write of this file with this error code
    // (GetLastError's), the file's path made full as the profile functions
    // make it.
    static CString ProfileWriteFailureText(const char* profileName, DWORD error);

    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    const char* m_lpCmdLine = "";
    CWnd* m_pMainWnd = nullptr;
    const char* m_pszExeName = nullptr;
    const char* m_pszProfileName = nullptr;
    // The message being handled; WM_QUIT with its exit code once Run ends.
    MSG m_msgCur{};

    // Start-up (startup.cpp): the command line from the arguments, joined
    // by single blanks, the profile name from the executable's name, and
    // the title (string 57344, else the executable's name) when the
    // constructor got none; no profile write has failed yet.
    void InitFromArguments(int argc, char** argv);

private:
    void NoteProfileWrite(BOOL ok);

    BOOL m_bProfileWriteFailed = FALSE;
    BOOL m_bFailureToReport = FALSE;
    DWORD m_dwProfileError = 0;
    CString m_strAppName;
    CString m_strCmdLine;
    CString m_strExeName;
    CString m_strProfileName;
};

CWinApp* AfxGetApp();
// The program's instance handle (the application's m_hInstance).
HINSTANCE AfxGetInstanceHandle();

// The string resource that holds the application's title.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

// The settings file's name for an executable's full path: its file name,
// without an extension of a dot and three characters, with ".INI".
CString AfxProfileNameFor(const char* modulePath);

// The framework's start: signal handling (SIGTERM, SIGINT and SIGHUP close
// the top-level window), the application object's InitInstance, then Run,
// or ExitInstance when InitInstance fails; then the backend stops. Returns
// the exit code: 1 in place of 0 when a profile write failed (see
// ReportProfileWriteFailure).
int AfxWinMain(int argc, char** argv);
