// The headless driver: screen in memory, virtual clock, scripted input.
#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/monitors.h"
#include "platform/trace/trace.h"
#include "platform/user/input.h"

#include <algorithm>

namespace headless {

namespace {

// Runs the layer against memory instead of a real screen, mouse or timer: presented pixels land in
// an array, and input comes from a script sorted by time. WaitInput and SleepUntil move the clock
// forward without really waiting, then Deliver applies each due event to the driver's state and
// passes it on to the user input functions. The settings live outside the driver, so a script can
// be queued before Start. Start sizes the display that Present copies into, so it has to come
// first.
HeadlessDriver* g_current = nullptr;

}  // namespace

Config& Settings()
{
    static Config config;
    return config;
}

void Queue(const ScriptEvent& e)
{
    auto& script = Settings().script;
    // The search finds the first event later than e.at: with times 10, 20, 20, 30, a new event at
    // 20 goes to index 3, behind its equals. It relies on the script being sorted already.
    auto at = std::upper_bound(script.begin(), script.end(), e.at, [](int64_t t, const ScriptEvent& x) { return t < x.at; });
    script.insert(at, e);
}

HeadlessDriver* HeadlessDriver::Current() { return g_current; }

bool HeadlessDriver::Start()
{
    g_current = this;
    // A size of 0 or less becomes 1, so the display has at least one pixel.
    width = std::max(Settings().width, 1);
    height = std::max(Settings().height, 1);
    display.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    cursorX = width / 2;
    cursorY = height / 2;
    return true;
}

void HeadlessDriver::Stop()
{
    Settings().stoppedAt = clock;
    // Stopping an older driver after a newer one has started leaves the newer one registered.
    if (g_current == this) g_current = nullptr;
}

void HeadlessDriver::ScreenSize(int& w, int& h)
{
    w = width;
    h = height;
}

int HeadlessDriver::RefreshRate() { return Settings().refreshHz > 0 ? Settings().refreshHz : 60; }

// Copies just the listed rectangles, clipped to the screen; the rest of the display keeps its
// earlier pixels. The stride counts pixels, not bytes.
void HeadlessDriver::Present(const uint32_t* pixels, int stride, const backend::Rect* rects, int count)
{
    for (int i = 0; i < count; i++) {
        const backend::Rect& r = rects[i];
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); y++) {
            int l = std::max(r.left, 0), rr = std::min(r.right, width);
            if (l >= rr) continue;
            std::copy(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + l,
                      pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + rr,
                      display.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(width) + l));
        }
    }
    presents++;
    lastRects = count;
    // The hook runs last, so it sees the new pixels and counters.
    if (Settings().presentHook) Settings().presentHook();
}

void HeadlessDriver::TopLevelShown(const backend::WindowInfo& info)
{
    windowShown = true;
    windowTitle = info.title ? info.title : "";
}

void HeadlessDriver::TopLevelHidden() { windowShown = false; }

int64_t HeadlessDriver::NowMicros() { return clock; }

void HeadlessDriver::Deliver()
{
    auto& script = Settings().script;
    while (!script.empty() && script.front().at <= clock) {
        // The event is copied and removed before it is handled, so an input call that queues
        // further events cannot invalidate it.
        ScriptEvent e = script.front();
        script.erase(script.begin());
        switch (e.kind) {
        case ScriptEvent::Kind::MoveTo:
        case ScriptEvent::Kind::MoveBy: {
            int x = e.kind == ScriptEvent::Kind::MoveTo ? e.x : cursorX + e.x;
            int y = e.kind == ScriptEvent::Kind::MoveTo ? e.y : cursorY + e.y;
            std::vector<backend::Rect> monitors;
            Monitors(monitors);
            // Pointer stops at the monitors' edge: from x = 630 on a lone 640-pixel-wide screen,
            // MoveBy 50 asks for 680 and gets 639.
            backend::NearestOnMonitors(monitors, x, y);
            cursorX = x;
            cursorY = y;
            user::InputMouseMove(cursorX, cursorY);
            break;
        }
        case ScriptEvent::Kind::Key: user::InputKey(e.vk, e.down); break;
        case ScriptEvent::Kind::Button:
            user::InputButton(e.button == 0 ? user::Button::Left : e.button == 1 ? user::Button::Right : user::Button::Middle, e.down);
            break;
        case ScriptEvent::Kind::Deactivate: user::InputFocus(false); break;
        case ScriptEvent::Kind::Activate: user::InputFocus(true); break;
        case ScriptEvent::Kind::Resize: {
            // What was presented keeps what fits; the layer's surface follows
            // when the queue reaches the change.
            std::vector<uint32_t> old = std::move(display);
            int oldWidth = width, oldHeight = height;
            width = std::max(e.x, 1);
            height = std::max(e.y, 1);
            display.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
            // Rows are copied one at a time because their offsets change: going from 640 to 800
            // wide, row 1 moves from index 640 to 800.
            for (int y = 0; y < std::min(oldHeight, height); y++)
                std::copy(old.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(oldWidth)),
                          old.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(oldWidth) +
                                                               static_cast<size_t>(std::min(oldWidth, width))),
                          display.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(width)));
            // Only a cursor that was on the old screen is pulled inside the new one; one on
            // another monitor stays put.
            if (backend::Contains({0, 0, oldWidth, oldHeight}, cursorX, cursorY)) {
                cursorX = std::min(cursorX, width - 1);
                cursorY = std::min(cursorY, height - 1);
            }
            user::InputScreenSize(width, height);
            break;
        }
        }
    }
    int64_t& endAt = Settings().endAt;
    if (endAt >= 0 && endAt <= clock) {
        // Cleared through the reference, so the end is requested once per setting, after the due
        // events.
        endAt = -1;
        VTRACE(trace::Window, "EndAt");
        user::RequestEnd();
    }
}

void HeadlessDriver::PollInput() { Deliver(); }

// The clock jumps to whatever comes first: the deadline, the next scripted
// event, the end time.
void HeadlessDriver::WaitInput(int64_t deadline)
{
    // A negative deadline means none. With deadline 5000, an event at 3000 and the end at 4000,
    // the clock goes to 3000.
    int64_t next = deadline;
    const auto& script = Settings().script;
    if (!script.empty() && (next < 0 || script.front().at < next)) next = script.front().at;
    int64_t endAt = Settings().endAt;
    if (endAt >= 0 && (next < 0 || endAt < next)) next = endAt;
    if (next < 0) {
        user::NothingToWaitFor();
        return;
    }
    // An overdue event or deadline must not turn the clock back.
    clock = std::max(clock, next);
    Deliver();
}

void HeadlessDriver::SleepUntil(int64_t deadline)
{
    // Unlike WaitInput, this goes straight to the deadline; events passed on the way are delivered
    // together, with the clock already there.
    clock = std::max(clock, deadline);
    Deliver();
}

void HeadlessDriver::CursorPos(int& x, int& y)
{
    x = cursorX;
    y = cursorY;
}

bool HeadlessDriver::CursorKnown() { return true; }

void HeadlessDriver::WarpCursor(int x, int y)
{
    cursorX = x;
    cursorY = y;
}

void HeadlessDriver::ShowCursorShape(const backend::CursorShape* shape) { cursorVisible = shape != nullptr; }

void HeadlessDriver::Monitors(std::vector<backend::Rect>& monitors)
{
    monitors.assign(1, backend::Rect{0, 0, width, height});
    monitors.insert(monitors.end(), Settings().otherMonitors.begin(), Settings().otherMonitors.end());
}

}  // namespace headless
