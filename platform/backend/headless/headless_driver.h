// The headless driver: the null driver that implements every hook. The SDL
// driver derives from it.
#pragma once

#include "platform/backend/backend.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace headless {

struct ScriptEvent {
    enum class Kind { MoveTo, MoveBy, Key, Button, Deactivate, Activate, Resize } kind;
    int64_t at;  // microseconds
    int x = 0, y = 0;  // Resize: the new width and height
    int vk = 0;
    int button = 0;  // 0 left, 1 right, 2 middle
    bool down = false;
};

// One action of the dialog script (headless_dialogs.cpp).
struct DialogAction {
    enum class Kind { Click, Ok, Cancel, Key, Close, Choose, CancelChooser } kind = Kind::Ok;
    int id = 0;        // Click
    int vk = 0;        // Key, with Shift held or not
    bool shift = false;
    std::string path;  // Choose
    int line = 0;      // where it stands in the script, from 1
};

// What holds across drivers and may be set before the layer starts: the
// screen, the script, the end time, the present hook, the dialog script
// and what the dialog driver saw.
struct Config {
    int width = 640;
    int height = 480;
    int refreshHz = 60;
    std::vector<ScriptEvent> script;  // sorted by time, stable
    int64_t endAt = -1;
    std::function<void()> presentHook;
    int64_t stoppedAt = 0;  // the clock when the last driver stopped
    std::deque<DialogAction> dialogScript;
    std::vector<std::string> dialogReports;
    std::vector<backend::DialogView> dialogsShown;
    std::vector<backend::FileChooserRequest> choosers;
    // The monitors beside the screen, in the program's coordinates.
    std::vector<backend::Rect> otherMonitors;
};
Config& Settings();

class HeadlessDriver : public backend::Driver {
public:
    bool Start() override;
    void Stop() override;
    void ScreenSize(int& width, int& height) override;
    int RefreshRate() override;
    void Present(const uint32_t* pixels, int stride, const backend::Rect* rects, int count) override;
    void TopLevelShown(const backend::WindowInfo& info) override;
    void TopLevelHidden() override;
    int64_t NowMicros() override;
    void PollInput() override;
    void WaitInput(int64_t deadline) override;
    void SleepUntil(int64_t deadline) override;
    void CursorPos(int& x, int& y) override;
    bool CursorKnown() override;
    void WarpCursor(int x, int y) override;
    void ShowCursorShape(const backend::CursorShape* shape) override;
    void Monitors(std::vector<backend::Rect>& monitors) override;

    // The headless driver of the process, NULL when another runs.
    static HeadlessDriver* Current();

    int64_t clock = 0;
    int cursorX = 0, cursorY = 0;
    bool cursorVisible = true;
    bool windowShown = false;
    std::string windowTitle;
    std::vector<uint32_t> display;  // what was presented
    int width = 0, height = 0;
    int presents = 0;
    int lastRects = 0;

protected:
    // Delivers the scripted events that are due, and the end time.
    void Deliver();
};

// Adds an event to the script, after those of the same time.
void Queue(const ScriptEvent& e);

}  // namespace headless
