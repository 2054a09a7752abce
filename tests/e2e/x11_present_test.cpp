// The SDL backend's own drawing of the program's window on X11, on a real X
// server (run under run_xvfb.sh, once with MIT-SHM and once with Xvfb's
// MIT-SHM turned off; EXPECT_SHM says which): what the window shows is read
// back with XGetImage on a connection of the test's own and compared, pixel
// for pixel, with what the layer drew. The backend's connection is another
// one, so a picture is read again until it matches or 3 s have passed.
// With VISTRANE_SCALE=S each of the layer's pixels must show as S × S of
// the window's.
#include "app/saver_app.h"
#include "display/sprite_wnd.h"
#include "platform/backend/backend.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"
#include "platform/win.h"
#include "res/builtin_film.h"
#include "res/resources.h"

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None, Bool) would clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string>& Trace()
{
    static std::vector<std::string> lines;
    return lines;
}

int Count(const std::string& needle)
{
    int n = 0;
    for (const std::string& line : Trace()) n += line.find(needle) != std::string::npos;
    return n;
}

// The saver as saver mode starts it, with the built-in film; it stays for
// the whole program (the backend's window with it).
CSpriteWnd* Saver()
{
    static CSpriteWnd* wnd = [] {
        trace::SetChannels(trace::ParseChannels("window"));
        trace::SetSink([](const std::string& line) { Trace().push_back(line); });
        RegisterModuleResources(SaverResources());
        HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE, g_builtinFilmSize);
        std::memcpy(GlobalLock(image), g_builtinFilm, g_builtinFilmSize);
        GlobalUnlock(image);
        theApp.m_pFilm = new CFilm;
        bool loaded = theApp.m_pFilm->Load(image);
        GlobalFree(image);
        if (!loaded) return static_cast<CSpriteWnd*>(nullptr);
        theApp.m_filmInfo = theApp.m_pFilm->m_info;
        auto* w = new CSpriteWnd;
        return w->StartSaver() ? w : nullptr;
    }();
    return wnd;
}

// Lets the backend take its input (exposures among it), as the message
// loop does; the messages themselves go nowhere.
void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

class XPicture {
public:
    XPicture() : m_display(XOpenDisplay(nullptr)) {}
    ~XPicture()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }

    // The root window's pixels as 0x00RRGGBB.
    std::vector<uint32_t> Read(int w, int h) const
    {
        std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) return {};
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) out[static_cast<size_t>(y) * w + x] = XGetPixel(image, x, y) & 0xFFFFFF;
        XDestroyImage(image);
        return out;
    }

private:
    Display* m_display;
};

// The display scale the saver runs at.
int Scale()
{
    const char* s = std::getenv("VISTRANE_SCALE");
    return s && *s ? std::atoi(s) : 1;
}

// The layer's picture of w × h as the window shows it at scale s.
std::vector<uint32_t> Enlarged(const std::vector<uint32_t>& picture, int w, int h, int s)
{
    std::vector<uint32_t> out(static_cast<size_t>(w * s) * static_cast<size_t>(h * s));
    for (int y = 0; y < h * s; y++)
        for (int x = 0; x < w * s; x++) out[static_cast<size_t>(y) * (w * s) + x] = picture[static_cast<size_t>(y / s) * w + x / s];
    return out;
}

// The number of pixels that differ and the first of them, once the window
// shows `picture` (w × h of the layer's pixels, at the display scale) or
// `patience` has passed; empty when it shows it.
std::string Mismatch(const XPicture& x, const std::vector<uint32_t>& picture, int w, int h,
                     std::chrono::milliseconds patience = std::chrono::seconds(3))
{
    const int s = Scale();
    const std::vector<uint32_t> want = s == 1 ? picture : Enlarged(picture, w, h, s);
    w *= s;
    h *= s;
    auto until = std::chrono::steady_clock::now() + patience;
    std::string report;
    do {
        std::vector<uint32_t> got = x.Read(w, h);
        if (got.size() != want.size()) return "the root window cannot be read";
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < got.size(); i++)
            if (got[i] != want[i] && differ++ == 0) first = i;
        if (differ == 0) return "";
        char text[160];
        std::snprintf(text, sizeof text, "%zu pixels differ, the first at (%zu, %zu): shown %06x, drawn %06x", differ,
                      first % static_cast<size_t>(w), first / static_cast<size_t>(w), got[first], want[first]);
        report = text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return report;
}

// Holds the server on a connection of its own, from another thread, for
// `span`: meanwhile no request of any other client is handled, so what the
// backend sends waits, unread, in its connection.
class ServerHold {
public:
    explicit ServerHold(std::chrono::milliseconds span)
    {
        std::promise<bool> held;
        std::future<bool> answer = held.get_future();
        m_thread = std::thread([span, held = std::move(held)]() mutable {
            Display* d = XOpenDisplay(nullptr);
            if (!d) {
                held.set_value(false);
                return;
            }
            XGrabServer(d);
            XSync(d, False);
            held.set_value(true);
            std::this_thread::sleep_for(span);
            XUngrabServer(d);
            XCloseDisplay(d);
        });
        m_held = answer.get();
    }
    ~ServerHold() { m_thread.join(); }
    bool Held() const { return m_held; }

private:
    std::thread m_thread;
    bool m_held = false;
};

std::vector<uint32_t> LayerPicture()
{
    gdi::Surface& s = gdi::Screen();
    return {s.pixels.begin(), s.pixels.end()};
}

class X11Present : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run it under run_xvfb.sh";
        ASSERT_NE(x.display(), nullptr);
        ASSERT_NE(Saver(), nullptr) << "the saver did not start on the SDL backend";
        w = gdi::Screen().width;
        h = gdi::Screen().height;
        gdi::PresentScreen();
    }
    XPicture x;
    int w = 0, h = 0;
};

// The way the window is drawn is the one the server allows.
TEST_F(X11Present, DrawsThroughSharedMemoryWhereTheServerHasIt)
{
    const char* expect = std::getenv("EXPECT_SHM");
    ASSERT_NE(expect, nullptr) << "EXPECT_SHM=1 or 0";
    bool shm = std::strcmp(expect, "1") == 0;
    EXPECT_EQ(Count("\"fn\":\"X11Present\""), 1) << "the window is not drawn by the backend itself";
    EXPECT_EQ(Count("\"shm\":true"), shm ? 1 : 0);
    EXPECT_EQ(Count("\"fn\":\"XShmAttachFd\",\"t\":") - Count("no shared image"), shm ? 1 : 0);
}

// What the window shares with the server is reachable by nobody else: no
// System V segment of this process's making (any process of a user that
// the segment's mode admits could attach one, and a kill before its
// removal would leave it behind), and no memory file with a name.
TEST_F(X11Present, SharesNothingThatOthersCanReach)
{
    Saver()->Animate();
    gdi::PresentScreen();
    std::ifstream segments("/proc/sysvipc/shm");
    ASSERT_TRUE(segments.is_open());
    std::string line;
    std::getline(segments, line);  // the column names: key shmid perms size cpid ...
    while (std::getline(segments, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, size = 0, creator = 0;
        std::string perms;
        fields >> key >> id >> perms >> size >> creator;
        EXPECT_NE(creator, static_cast<long>(getpid())) << "a System V segment of ours: " << line;
    }
    int shared = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("/dev/shm/", 0) == 0) ADD_FAILURE() << "a named memory file: " << target;
        if (target.rfind("/memfd:vistrane-screen", 0) == 0) shared++;
    }
    // The memory file's descriptor went to the server; only the mapping
    // stays here.
    EXPECT_EQ(shared, 0);
}

// Ticks of the saver, and then a few hundred more (the shared ring is used
// up and taken again from its start, after one round trip), show exactly
// what the layer drew.
TEST_F(X11Present, TicksShowWhatTheLayerDrew)
{
    for (int tick = 1; tick <= 600; tick++) {
        Saver()->Animate();
        gdi::PresentScreen();
        if (tick == 1 || tick == 7 || tick == 600) {
            std::string m = Mismatch(x, LayerPicture(), w, h);
            EXPECT_EQ(m, "") << "after tick " << tick;
        }
    }
    if (std::strcmp(std::getenv("EXPECT_SHM"), "1") == 0) {
        EXPECT_GE(Count("\"fn\":\"X11PresentRing\""), 1);
    }
}

// The shared ring is taken again from its start only once the server has
// read it all: while the server handles nothing of ours, the saver goes on
// through the ring's end and once more round it, so that every part still
// unread would be written over by a later rectangle, and the window would
// show that rectangle's pixels in the earlier one's place, along the
// sprite's path. The connection holds only so many presents unread before
// the backend's writes wait too (some 90 here), so the fault shows on a
// small screen, whose ring goes round in a few ticks (e2e_x11_present_small).
// Without MIT-SHM the pixels travel in the requests and the same ticks must
// show right as well.
TEST_F(X11Present, TheRingIsNotWrittenAgainBeforeTheServerReadIt)
{
    const bool shm = std::strcmp(std::getenv("EXPECT_SHM"), "1") == 0;
    const std::string lap = "\"fn\":\"X11PresentRing\"";
    const int laps = Count(lap);
    {
        ServerHold hold(std::chrono::milliseconds(500));
        ASSERT_TRUE(hold.Held()) << "the test cannot hold the server";
        for (int tick = 0; tick < (shm ? 5000 : 300) && (!shm || Count(lap) < laps + 2); tick++) {
            Saver()->Animate();
            gdi::PresentScreen();
        }
    }
    if (shm) {
        EXPECT_GE(Count(lap), laps + 2) << "the ticks did not go twice through the ring's end";
    }
    EXPECT_EQ(Mismatch(x, LayerPicture(), w, h), "");
}

// Presents go out past Xlib, and the connection counts them: a round trip
// after more presents than the 16 bits of the server's sequence numbers
// tell apart (each one pixel, so that the ring stays far from its end) still
// finds its answer, and the window shows what the layer drew. Without a
// round trip of its own before then, the answer that the ring's end waits
// for would be taken for an earlier request's, and the wait would never end.
// Plain images (no MIT-SHM) go through Xlib, which keeps count itself.
TEST_F(X11Present, PresentsBeyondTheSequenceNumbersRangeKeepTheConnectionInStep)
{
    const bool shm = std::strcmp(std::getenv("EXPECT_SHM"), "1") == 0;
    gdi::Surface& s = gdi::Screen();
    const int presents = 70000;
    for (int i = 0; i < presents; i++) {
        const int px = i % w, py = (i / w) % h;
        s.pixels[static_cast<size_t>(py) * w + px] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        const backend::Rect one{px, py, px + 1, py + 1};
        backend::Get().Present(s.pixels.data(), s.width, &one, 1);
    }
    // The whole screen does not fit in what is left of the ring: a round
    // trip first.
    const int laps = Count("\"fn\":\"X11PresentRing\"");
    auto all = std::async(std::launch::async, [&] {
        const backend::Rect screen{0, 0, w, h};
        backend::Get().Present(s.pixels.data(), s.width, &screen, 1);
    });
    if (all.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "the round trip after %d presents did not end\n", presents);
        std::_Exit(1);
    }
    if (shm) {
        EXPECT_EQ(Count("\"fn\":\"X11PresentRing\""), laps + 1);
    }
    EXPECT_EQ(Mismatch(x, LayerPicture(), w, h), "");
}

// Only the rectangles given reach the window: the layer's picture changes
// everywhere, the window only there. Rectangles partly off the screen are
// clipped; rectangles that overlap so much that together they outgrow the
// shared segment still show, and with only what lies in them changed (the
// layer's picture outside them is what the window shows, as it always is).
TEST_F(X11Present, ShowsOnlyTheRectanglesGiven)
{
    struct Case {
        const char* what;
        std::vector<backend::Rect> rects;
        bool paintOutside;  // the layer's picture changes outside the rectangles too
    };
    const std::vector<Case> cases = {
        {"one sprite", {{100, 120, 180, 168}}, true},
        {"a sprite and two strips", {{300, 300, 380, 348}, {292, 300, 300, 348}, {292, 348, 380, 351}}, true},
        {"apart", {{0, 0, 10, 10}, {w - 10, h - 10, w, h}, {500, 0, 501, h}}, true},
        {"partly off the screen", {{-40, -30, 40, 30}, {w - 20, h - 20, w + 50, h + 50}}, true},
        {"wholly off the screen", {{-100, 0, -1, 50}, {w, h, w + 9, h + 9}}, true},
        {"overlapping, more than the screen", {{0, 0, w, h}, {0, 0, w, h}, {10, 10, w - 10, h - 10}}, false},
    };
    gdi::Surface& s = gdi::Screen();
    std::vector<uint32_t> shown = LayerPicture();
    uint32_t colour = 0x102030;
    for (size_t row = 0; row < cases.size(); row++) {
        const Case& c = cases[row];
        colour = (colour * 2654435761u + 0x5F3759u) & 0xFFFFFF;
        auto inside = [&](int px, int py) {
            for (const backend::Rect& r : c.rects)
                if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) return true;
            return false;
        };
        for (int py = 0; py < h; py++)
            for (int px = 0; px < w; px++) {
                size_t i = static_cast<size_t>(py) * w + px;
                bool in = inside(px, py);
                if (!in && !c.paintOutside) continue;
                uint32_t v = (colour + static_cast<uint32_t>(px * 7 + py * 13)) & 0xFFFFFF;
                s.pixels[i] = v;
                if (in) shown[i] = v;
            }
        backend::Get().Present(s.pixels.data(), s.width, c.rects.data(), static_cast<int>(c.rects.size()));
        EXPECT_EQ(Mismatch(x, shown, w, h), "") << "row " << row << ": " << c.what;
        // The layer's picture as the window shows it again, for the next row.
        s.pixels.assign(shown.begin(), shown.end());
    }
}

// When part of the window was covered and uncovered, it is drawn again. The
// cover stays away from the pointer, whose crossing into it and back would
// tell the backend more than the exposure alone.
TEST_F(X11Present, AnExposedWindowIsDrawnAgain)
{
    Saver()->Animate();
    gdi::PresentScreen();
    Display* d = x.display();
    Window root = DefaultRootWindow(d), child = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, root, &root, &child, &px, &py, &wx, &wy, &mask);
    // In the layer's pixels; the window's are Scale() times as many.
    const int size = std::min(200, std::min(w, h) / 2), s = Scale();
    const int cx = px / s < w / 2 ? w - size : 0, cy = py / s < h / 2 ? h - size : 0;
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = WhitePixel(d, DefaultScreen(d));
    Window cover = XCreateWindow(d, root, cx * s, cy * s, static_cast<unsigned>(size * s), static_cast<unsigned>(size * s), 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, cover);
    XSync(d, False);
    std::vector<uint32_t> covered = LayerPicture();
    for (int y = cy; y < cy + size; y++)
        for (int x0 = cx; x0 < cx + size; x0++) covered[static_cast<size_t>(y) * w + x0] = 0xFFFFFF;
    ASSERT_EQ(Mismatch(x, covered, w, h), "") << "the test's window did not show";
    XDestroyWindow(d, cover);
    XSync(d, False);
    // The exposure reaches the backend in its own time.
    std::string m;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Pump();
        gdi::PresentScreen();
        m = Mismatch(x, LayerPicture(), w, h, std::chrono::milliseconds(0));
    } while (!m.empty() && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(m, "");
}

}  // namespace
