// The layer on Windows as host.cpp reaches it: plain types only, so that
// the framework's side (which never sees windows.h) and the shims (which
// never see the framework) can both include it.
#pragma once

namespace w16::session {

// The command line after the program's name, as the system passed it, with
// Windows' screen-saver conventions mapped onto the program's table:
// "/c:HWND" is "/c" with that window as the active one, "/p HWND" (or
// "/p:HWND") is "/s" drawn as a child of that window; the text stays as
// it was when the window is not one.
const char* ProgramCommandLine();

// Makes the program aware of the display's real pixels (no scaling).
void Start();
// Holds a loop that never waits to one pass per refresh of the display.
void PaceIdlePass();
void End();

}  // namespace w16::session
