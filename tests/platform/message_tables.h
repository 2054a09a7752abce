// The message sequences of a top-level window's creation, showing and
// activation, and destruction, in Windows order: the layer's tables, which
// its tests on Linux and the Windows build's against the system share.
#pragma once

#include "tests/platform/message_log.h"

#include <initializer_list>
#include <vector>

namespace vistrane_test {

inline const std::vector<Expect> kCreate = {{WM_NCCREATE}, W(WM_NCCALCSIZE, FALSE), {WM_CREATE}, W(WM_SIZE, SIZE_RESTORED), {WM_MOVE}};
inline const std::vector<Expect> kShowActivate = {
    W(WM_SHOWWINDOW, TRUE), {WM_WINDOWPOSCHANGING}, {WM_QUERYNEWPALETTE}, W(WM_ACTIVATEAPP, TRUE),
    W(WM_NCACTIVATE, TRUE), W(WM_ACTIVATE, WA_ACTIVE), {WM_SETFOCUS},       {WM_ERASEBKGND},
    {WM_WINDOWPOSCHANGED},
};
// Windows makes a mouse move when a window appears under the cursor.
inline const std::vector<Expect> kMouseOver = {{WM_NCHITTEST}, {WM_SETCURSOR}, {WM_MOUSEMOVE}};
inline const std::vector<Expect> kHideDeactivateDestroy = {
    {WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}, W(WM_NCACTIVATE, FALSE), W(WM_ACTIVATE, WA_INACTIVE),
    W(WM_ACTIVATEAPP, FALSE), {WM_KILLFOCUS},      {WM_DESTROY},            {WM_NCDESTROY},
};

inline std::vector<Expect> Join(std::initializer_list<std::vector<Expect>> parts)
{
    std::vector<Expect> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace vistrane_test
