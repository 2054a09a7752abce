// A fresh headless layer per test, and a recorder of the messages that
// windows receive, with expected sequences as tables (message_log.h).
#pragma once

#include "platform/backend/headless/headless.h"
#include "platform/afx.h"
#include "platform/gdi/screen.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"
#include "platform/win.h"
#include "tests/platform/message_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vistrane_test {

// A fresh layer with a screen of 320 × 200.
inline void Fresh()
{
    headless::Reset();
    headless::SetScreenSize(320, 200);
    Log().clear();
}

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fresh();
        Answers() = nullptr;
    }
    void TearDown() override
    {
        Answers() = nullptr;
        headless::Reset();
    }

    // A full-screen top-most pop-up, as the saver makes it.
    HWND MakePopup(UINT classStyle = 0)
    {
        HWND h = CreateWindowEx(WS_EX_TOPMOST, RecordingClass(classStyle), "", WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
        Pump();
        Log().clear();
        return h;
    }
};

}  // namespace vistrane_test
