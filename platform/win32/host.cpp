// The framework's system steps on Windows (platform/host.h): the command
// line as the screen-saver machinery passes it, pacing, the run's end.
#include "platform/host.h"
#include "platform/win32/session.h"

namespace host {

// AnswerOwnOptions (host)
// None: the command line is the screen-saver machinery's.
int AnswerOwnOptions(int, char**) { return -1; }

// StartProgram (host)
// No signals to catch: the system ends a Windows program through its own
// messages.
void StartProgram() { w16::session::Start(); }

// CommandLine (host)
// The system's own text after the program's name, not the arguments,
// with "/c:HWND" and "/p HWND" mapped (session.cpp).
CString CommandLine(int, char**) { return CString(w16::session::ProgramCommandLine()); }

// PaceIdlePass (host)
void PaceIdlePass() { w16::session::PaceIdlePass(); }

// EndProgram (host)
void EndProgram() { w16::session::End(); }

}  // namespace host
