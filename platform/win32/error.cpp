// KERNEL on Windows: the last error and the system's message texts; USER's
// message box.
#include "platform/win32/shim.h"


namespace w16 {

// GetLastError (kernel)
DWORD GetLastError() { return ::GetLastError(); }

// SetLastError (kernel)
void SetLastError(DWORD error) { ::SetLastError(error); }

// FormatMessage (kernel)
DWORD FormatMessage(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* buffer, DWORD size,
                    va_list* args)
{
    return ::FormatMessageA(flags, source, messageId, languageId, buffer, size, args);
}

// MessageBox (user)
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) { return ::MessageBoxA(Sys(owner), text, caption, type); }

}  // namespace w16
