// The layer's side of the last error: system error numbers (errno) as
// the Windows error codes that GetLastError reports.
#pragma once

#include "platform/wintypes.h"

namespace kernel {

DWORD ErrorFromErrno(int e);
void SetLastErrorFromErrno(int e);

}  // namespace kernel
