// The headless backend's interface for tests and the simulator.
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/gdi/screen.h"
#include "platform/layer.h"
#include "platform/user/input.h"
#include "platform/user/user.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <png.h>
#include <vector>

namespace headless {

namespace {

// Gives tests and the simulator their hold on the backend through two stores: Settings(), which
// can be filled before any driver runs, and the live HeadlessDriver, reached through Driver(),
// which calls backend::Get() before it asks for the current one. The size and refresh rate are
// refused once the backend has started, so they must be set first. Input calls become
// ScriptEvents, stamped in microseconds and queued. Pictures come either from the driver's display
// (what was presented) or from the gdi screen surface (what was drawn), and both go through one
// PNG writer.
HeadlessDriver* Driver()
{
    backend::Get();
    return HeadlessDriver::Current();
}

// Widened before the multiplication: in 32 bits, times past 4,294,967 ms (about 71 minutes) would
// wrap.
int64_t Micros(uint32_t ms) { return static_cast<int64_t>(ms) * 1000; }

// What x and y mean depends on the kind: a position for MoveTo, an offset for MoveBy, a width and
// height for Resize. Arguments that a kind has no use for stay 0.
void QueueEvent(ScriptEvent::Kind kind, uint32_t atMs, int x = 0, int y = 0, int vk = 0, int button = 0, bool down = false)
{
    ScriptEvent e{kind, Micros(atMs)};
    e.x = x;
    e.y = y;
    e.vk = vk;
    e.button = button;
    e.down = down;
    Queue(e);
}

}  // namespace

void Reset()
{
    layer::Reset();
    // One assignment puts back every setting, the queued input, the dialog script and its logs. It
    // comes after the layer's reset, so whatever that may have written to the settings goes too.
    Settings() = Config{};
}

bool SetScreenSize(int width, int height)
{
    // Checked before either field is written, so a refused call leaves the old size whole.
    if (backend::Started() || width <= 0 || height <= 0) return false;
    Settings().width = width;
    Settings().height = height;
    return true;
}

bool SetRefreshRate(int hz)
{
    if (backend::Started() || hz <= 0) return false;
    Settings().refreshHz = hz;
    return true;
}

void SetOtherMonitors(const std::vector<backend::Rect>& monitors) { Settings().otherMonitors = monitors; }

// Rounds down: 1999 microseconds read as 1 ms.
uint32_t NowMs() { return static_cast<uint32_t>(NowMicros() / 1000); }
int64_t NowMicros()
{
    // Reads the driver without Driver(), so asking for the time does not call backend::Get(). With
    // no running driver the answer is the stored stop time.
    return backend::Started() && HeadlessDriver::Current() ? HeadlessDriver::Current()->clock : Settings().stoppedAt;
}

void Spend(uint32_t ms) { Driver()->clock += Micros(ms); }

void MouseMoveTo(uint32_t atMs, int x, int y) { QueueEvent(ScriptEvent::Kind::MoveTo, atMs, x, y); }
void MouseMoveBy(uint32_t atMs, int dx, int dy) { QueueEvent(ScriptEvent::Kind::MoveBy, atMs, dx, dy); }
void Key(uint32_t atMs, int vk, bool down) { QueueEvent(ScriptEvent::Kind::Key, atMs, 0, 0, vk, 0, down); }

int KeyByName(const std::string& name)
{
    if (name.empty()) return 0;
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // The virtual-key codes of letters and digits are their upper-case ASCII codes, so "a"
        // gives 'A', 0x41.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    }
    // A lone "F" has already returned as the letter. "F12" gives VK_F1 + 11; "F0" and "F13" fail
    // the range test, fall through to the table and end as 0.
    if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3 && name.size() >= 2) {
        int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12) return VK_F1 + n - 1;
    }
    // The keys must be lower case, since the name is lowered before the lookup. "enter" and "ctrl"
    // are second names for Return and Control.
    static const std::map<std::string, int> names = {
        {"escape", VK_ESCAPE}, {"return", VK_RETURN}, {"enter", VK_RETURN}, {"space", VK_SPACE},
        {"tab", VK_TAB},       {"backspace", VK_BACK}, {"shift", VK_SHIFT},    {"control", VK_CONTROL},
        {"ctrl", VK_CONTROL},  {"alt", VK_MENU},       {"left", VK_LEFT},      {"up", VK_UP},
        {"right", VK_RIGHT},   {"down", VK_DOWN},      {"home", VK_HOME},      {"end", VK_END},
        {"prior", VK_PRIOR},   {"next", VK_NEXT},      {"insert", VK_INSERT},  {"delete", VK_DELETE},
    };
    std::string lower;
    // The cast to unsigned char matters: tolower is undefined for the negative values that a
    // signed char can hold.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = names.find(lower);
    return it == names.end() ? 0 : it->second;
}

bool Key(uint32_t atMs, const std::string& name, bool down)
{
    int vk = name.empty() ? 0 : KeyByName(name);
    if (!vk) return false;
    Key(atMs, vk, down);
    return true;
}

void MouseButton(uint32_t atMs, Button button, bool down)
{
    // The event carries the button as a number: left 0, right 1, middle 2.
    QueueEvent(ScriptEvent::Kind::Button, atMs, 0, 0, 0, button == Button::Left ? 0 : button == Button::Right ? 1 : 2, down);
}

void Deactivate(uint32_t atMs) { QueueEvent(ScriptEvent::Kind::Deactivate, atMs); }
void Activate(uint32_t atMs) { QueueEvent(ScriptEvent::Kind::Activate, atMs); }
void ResizeScreen(uint32_t atMs, int width, int height) { QueueEvent(ScriptEvent::Kind::Resize, atMs, width, height); }
size_t PendingEvents() { return Settings().script.size(); }

void EndAt(uint32_t atMs) { Settings().endAt = Micros(atMs); }
void RequestEnd() { user::RequestEnd(); }

void SetPresentHook(std::function<void()> hook) { Settings().presentHook = std::move(hook); }

int ScreenWidth() { return Driver()->width; }
int ScreenHeight() { return Driver()->height; }

uint32_t Pixel(int x, int y)
{
    HeadlessDriver* d = Driver();
    if (x < 0 || y < 0 || x >= d->width || y >= d->height) return 0;
    // Rows lie one after another: on a 640-pixel-wide screen, (3, 2) is index 2 * 640 + 3 = 1283.
    // The mask drops the top byte.
    return d->display[static_cast<size_t>(y) * static_cast<size_t>(d->width) + static_cast<size_t>(x)] & 0xFFFFFF;
}

// Points into the driver's own vector, so it must not be kept across anything that resizes that
// vector or ends the driver.
const uint32_t* Pixels() { return Driver()->display.data(); }

namespace {

// Rows of width pixels 0x00RRGGBB as an RGB PNG.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    // Built before setjmp, so that a jump back cannot skip its construction and each later return
    // frees it.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // With no error handlers given, libpng reports a failure in the calls below by jumping back
    // here, where setjmp then returns non-zero. What has been written by then stays on disk.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; x++) {
            // The casts keep the low eight bits: 0x00112233 becomes the bytes 11, 22, 33.
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at the close, so a full disk can show up here first.
    return std::fclose(f) == 0;
}

}  // namespace

bool SaveScreenPng(const std::string& path)
{
    HeadlessDriver* d = Driver();
    return WritePng(path, d->display.data(), d->width, d->height);
}

const uint32_t* DrawnPixels(int* width, int* height)
{
    // The surface belongs to gdi and not to the driver, so Driver() is not needed here.
    gdi::Surface& s = gdi::Screen();
    if (width) *width = s.width;
    if (height) *height = s.height;
    return s.pixels.data();
}

bool SaveDrawnPng(const std::string& path)
{
    int w = 0, h = 0;
    const uint32_t* pixels = DrawnPixels(&w, &h);
    return WritePng(path, pixels, w, h);
}

int PresentCount() { return Driver()->presents; }
int LastPresentRects() { return Driver()->lastRects; }
bool WindowShown() { return Driver()->windowShown; }
bool CursorVisible() { return Driver()->cursorVisible; }
int CursorX() { return Driver()->cursorX; }
int CursorY() { return Driver()->cursorY; }

}  // namespace headless
