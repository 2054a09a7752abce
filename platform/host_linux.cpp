// The framework's system steps on Linux: signals, the command line, pacing
// and the backend's end.
#include "platform/host.h"
#include "platform/backend/backend.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"

namespace host {

// StartProgram (host)
void StartProgram() { user::InstallSignalHandlers(); }

// CommandLine (host)
CString CommandLine(int argc, char** argv)
{
    CString line;
    for (int i = 1; i < argc; i++) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// PaceIdlePass (host)
void PaceIdlePass() { user::PaceIdlePass(); }

// EndProgram (host)
void EndProgram() { backend::Shutdown(); }

}  // namespace host
