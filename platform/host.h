// What the framework asks of the system it runs on that no Windows-style
// call gives: the few steps that differ between the layer on Linux
// (host_linux.cpp) and on Windows (win32/host.cpp).
#pragma once

#include "platform/framework/cstring.h"

#include <string>

namespace host {

// Before anything else: the options that the layer answers itself, as an
// X toolkit takes its own, before the program sees its command line. On
// Linux "--help" (or "-h") and "--version" as the whole command line print
// a usage or the version on standard output: the result is then the exit
// code (0). -1: the command line is the program's.
int AnswerOwnOptions(int argc, char** argv);

// Before the application's InitInstance: on Linux, SIGTERM, SIGINT and
// SIGHUP become WM_CLOSE to the top-level window.
void StartProgram();

// The command line as the program's m_lpCmdLine shows it, without the
// program's own name. On Linux the arguments joined by blanks.
CString CommandLine(int argc, char** argv);

// After an idle pass that asked for another: holds a loop that never
// waits to one pass per refresh of the display, showing what it drew.
void PaceIdlePass();

// After ExitInstance, before static objects go: lets go of the display.
void EndProgram();

// Linux only (Windows has its own file-open dialog): where the file-open
// chooser starts when the program names neither a file nor a folder, as a
// system's own default folder: the films installed with the program
// (share/vistrane/films beside the executable's bin/, else under the
// prefix it was built for, else in the build's own tree), or "" when none
// is there.
std::string DefaultChooserFolder();

}  // namespace host
