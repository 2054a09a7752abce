// The saver as a whole, through the framework's start-up on the headless
// backend: the films it plays (or not), the settings it reads and in which
// order, fast mode, the first frame, input that ends it, a window that
// cannot be created, and runs that repeat themselves.
#include "tests/support/saver_fixture.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrane_test {
namespace {

using RunTest = SaverTest;

// The position and size of each frame drawn.
struct Drawn {
    int x, y, w, h;
};
std::vector<Drawn> DrawnFrames(const SaverTest::Watch& watch)
{
    std::vector<Drawn> out;
    for (const auto& e : watch.Of("StretchDIBits")) out.push_back({e["x"], e["y"], e["w"], e["h"]});
    return out;
}

// While it lives, the process may map only this many bytes more than it
// has mapped already (none: no limit).
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(size_t spare)
    {
        if (spare == 0 || getrlimit(RLIMIT_AS, &m_before) != 0) return;
        size_t pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        struct rlimit tight = m_before;
        tight.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + spare;
        m_set = pages > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
        EXPECT_TRUE(m_set) << "cannot limit the address space";
    }
    ~AddressSpaceLimit()
    {
        if (m_set) setrlimit(RLIMIT_AS, &m_before);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    struct rlimit m_before = {};
    bool m_set = false;
};

bool ScreenIsBlack()
{
    int w = 0, h = 0;
    const uint32_t* p = headless::DrawnPixels(&w, &h);
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); i++)
        if (p[i] != 0) return false;
    return true;
}

// What the film named in the settings makes the saver do. The built-in film
// (96 × 64) plays when no film is named or the named one cannot be opened;
// a file that opens but holds no playable film leaves the screen black.
TEST_F(RunTest, WhatTheNamedFilmPlays)
{
    enum class Film { None, Builtin, Own };
    struct Row {
        const char* what;
        std::function<std::string(SaverTest*)> settings;  // writes what it needs, returns the settings
        Film film;
        int cx, cy;  // the size drawn
        bool tightMemory = false;  // run with 256 MiB of address space to spare
    };
    auto writeFilm = [](SaverTest* t, const std::vector<uint8_t>& bytes) {
        std::string path = t->dir.Path("film.kfm");
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return "[Film]\nName=" + path + "\n";
    };
    // A sparse file of that size, which takes nothing on the disk.
    auto sparseFilm = [](SaverTest* t, off_t size) {
        std::string path = t->dir.Path("huge.kfm");
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(ftruncate(fd, size), 0);
        close(fd);
        return "[Film]\nName=" + path + "\n";
    };
    const Row rows[] = {
        {"no settings file", [](SaverTest*) { return std::string(); }, Film::Builtin, 96, 64},
        {"an empty name", [](SaverTest*) { return std::string("[Film]\nName=\n"); }, Film::Builtin, 96, 64},
        {"a file that does not exist", [](SaverTest* t) { return "[Film]\nName=" + t->dir.Path("missing.kfm") + "\n"; },
         Film::Builtin, 96, 64},
        {"a folder", [](SaverTest* t) { return "[Film]\nName=" + t->dir.path() + "\n"; }, Film::Builtin, 96, 64},
        {"a film of its own", [&](SaverTest* t) { return writeFilm(t, ColourfulFilm(40, 30, 3)); }, Film::Own, 40, 30},
        {"a file of zero bytes", [&](SaverTest* t) { return writeFilm(t, {}); }, Film::None, 0, 0},
        {"a file the loader refuses", [&](SaverTest* t) { return writeFilm(t, {'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'm'}); },
         Film::None, 0, 0},
        {"a film without its colours",
         [&](SaverTest* t) {
             auto d = film_test::RandomFilm(8, 10, 10, 2, 3);
             return writeFilm(t, film_writer::JoinChunks({{"ACEF", film_writer::AcefPayload(d)}}));
         },
         Film::None, 0, 0},
        {"a file over 1 GiB (sparse)", [&](SaverTest* t) { return sparseFilm(t, off_t(4) << 30); }, Film::None, 0, 0},
        {"a file within the bound that the memory there is cannot hold",
         [&](SaverTest* t) { return sparseFilm(t, off_t(1) << 30); }, Film::None, 0, 0, true},
    };
    for (const Row& r : rows) {
#if defined(__SANITIZE_ADDRESS__)
        if (r.tightMemory) {
            std::printf("row \"%s\" skipped: AddressSanitizer reserves more address space than a limit on it leaves\n",
                        r.what);
            continue;
        }
#endif
        FreshProgram(kWidth, kHeight);
        std::remove(dir.Path("vistrane.INI").c_str());
        Settings(r.settings(this));
        headless::EndAt(1000);
        Watch watch(trace::Gdi | trace::Timer | trace::Mem | trace::Motion);
        {
            AddressSpaceLimit limit(r.tightMemory ? size_t(256) << 20 : 0);
            EXPECT_EQ(Run({"/s"}), 0) << r.what;
        }
        std::vector<Drawn> drawn = DrawnFrames(watch);
        EXPECT_EQ(watch.Count("SetTimer"), 1u) << r.what << ": the timer runs with or without a film";
        EXPECT_TRUE(watch.LiveBlocks().empty()) << r.what << ": nothing of the film is left";
        if (r.film == Film::None) {
            EXPECT_TRUE(drawn.empty()) << r.what;
            EXPECT_EQ(watch.Count("SelectPalette"), 0u) << r.what;
            EXPECT_EQ(watch.Count("Step"), 0u) << r.what;
            EXPECT_TRUE(ScreenIsBlack()) << r.what;
        } else {
            ASSERT_GE(drawn.size(), 8u) << r.what << ": a frame every 125 ms (the built-in film) or 100 ms";
            EXPECT_EQ(drawn[0].w, r.cx) << r.what;
            EXPECT_EQ(drawn[0].h, r.cy) << r.what;
            EXPECT_FALSE(ScreenIsBlack()) << r.what;
        }
    }
}

// A film wider than the screen is never drawn; one taller (but not wider)
// is drawn partly above the top edge.
TEST_F(RunTest, FilmsLargerThanTheScreen)
{
    UseFilm(ColourfulFilm(kWidth + 20, 40, 2));
    headless::EndAt(1000);
    {
        Watch watch(trace::Gdi | trace::Motion);
        EXPECT_EQ(Run({"/s"}), 0);
        EXPECT_GE(watch.Count("Step"), 10u);
        EXPECT_TRUE(DrawnFrames(watch).empty());
        EXPECT_TRUE(ScreenIsBlack());
    }

    FreshProgram(kWidth, kHeight);
    UseFilm(ColourfulFilm(40, kHeight + 60, 2));
    headless::EndAt(1000);
    Watch watch(trace::Gdi);
    EXPECT_EQ(Run({"/s"}), 0);
    std::vector<Drawn> drawn = DrawnFrames(watch);
    ASSERT_GE(drawn.size(), 10u);
    for (const Drawn& d : drawn) EXPECT_EQ(d.y, -60);
    EXPECT_FALSE(ScreenIsBlack());
}

// The film's name first; the three flags after the film has been read.
TEST_F(RunTest, SaverModeReadsTheSettingsInItsOrder)
{
    std::string path = UseFilm(ColourfulFilm(20, 20, 2), "Bouncing=1\nFast=0\nAutoReverse=1\n");
    headless::EndAt(200);
    Watch watch(trace::Profile | trace::File);
    EXPECT_EQ(Run({"/s"}), 0);
    std::vector<std::string> got;
    for (const auto& e : watch.Events()) {
        std::string fn = e["fn"];
        if (fn == "CFile::Open") got.push_back("open " + e["path"].get<std::string>());
        else if (fn.rfind("GetPrivateProfile", 0) == 0) got.push_back(e["section"].get<std::string>() + " " + e["key"].get<std::string>());
    }
    EXPECT_EQ(got, (std::vector<std::string>{"Film Name", "open " + path, "Config Bouncing", "Config Fast", "Config AutoReverse"}));
    for (const auto& e : watch.Of("GetPrivateProfileInt")) EXPECT_EQ(e["default"], 0);
    EXPECT_EQ(g_bBouncing, 1);
    EXPECT_EQ(g_bFast, 0);
    EXPECT_EQ(g_bAutoReverse, 1);
}

TEST_F(RunTest, AnyNonzeroSettingIsOn)
{
    UseFilm(ColourfulFilm(20, 20, 2), "Bouncing=2\nFast=-1\nAutoReverse=7\n");
    headless::EndAt(200);
    Run({"/s"});
    EXPECT_NE(g_bBouncing, 0);
    EXPECT_NE(g_bFast, 0);
    EXPECT_NE(g_bAutoReverse, 0);
}

// The first frame is drawn while the saver starts, before any tick of the
// timer: frame 1 (0 for a film of one frame), one step from the centre.
TEST_F(RunTest, TheFirstFrameIsDrawnAtTheStart)
{
    for (int frames : {3, 1}) {
        FreshProgram(kWidth, kHeight);
        UseFilm(ColourfulFilm(40, 30, frames), "Bouncing=1\n");
        headless::EndAt(500);
        Watch watch(trace::Gdi | trace::Msg | trace::Motion | trace::Film | trace::Timer);
        ASSERT_EQ(Run({"/s"}), 0);
        const auto& events = watch.Events();
        size_t firstTick = events.size(), firstDraw = events.size(), timerSet = events.size();
        for (size_t i = 0; i < events.size(); i++) {
            if (firstTick == events.size() && events[i]["fn"] == "DispatchMessage" && events[i]["msg"] == "WM_TIMER") firstTick = i;
            if (firstDraw == events.size() && events[i]["fn"] == "StretchDIBits") firstDraw = i;
            if (timerSet == events.size() && events[i]["fn"] == "SetTimer") timerSet = i;
        }
        ASSERT_LT(firstDraw, firstTick) << frames << " frames";
        EXPECT_LT(timerSet, firstDraw) << frames << " frames";
        EXPECT_EQ(events[firstDraw]["t"], 0) << frames << " frames";
        std::vector<json> steps = watch.Of("Step"), gets = watch.Of("GetFrame");
        ASSERT_FALSE(steps.empty());
        ASSERT_FALSE(gets.empty());
        EXPECT_EQ(steps[0]["frame"], frames == 1 ? 0 : 1);
        EXPECT_EQ(gets[0]["n"], frames == 1 ? 0 : 1);
        EXPECT_EQ(steps[0]["prev"], (std::vector<int>{(kWidth - 40) / 2, (kHeight - 30) / 2}));
        double dx = steps[0]["x"].get<double>() - (kWidth - 40) / 2, dy = steps[0]["y"].get<double>() - (kHeight - 30) / 2;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 8.0, 1e-9) << "one step";
        EXPECT_EQ(watch.Of("SetTimer")[0]["id"], 42);
        EXPECT_EQ(watch.Of("SetTimer")[0]["period"], 100);
    }
}

// A first frame that cannot be decoded (its first code names an entry not
// made yet) leaves the new bitmap's rows as they start: colour index 0,
// drawn as the film's first colour where the sprite is; the rest of the
// screen stays black.
TEST_F(RunTest, AFirstFrameThatCannotBeDecodedShowsColourZero)
{
    film_writer::FilmDesc d = film_writer::MakeFilmDesc(8, 40, 30);
    for (int i = 0; i < 256; i++)
        d.colors.push_back({static_cast<uint8_t>(i == 0 ? 200 : i), static_cast<uint8_t>(i == 0 ? 30 : 255 - i), 77});
    // Nine bits skipped, then code 300 of nine bits, least significant first.
    std::vector<uint8_t> stream = {0x00, 0x58, 0x02, 0x00, 0x00, 0x00};
    std::vector<uint8_t> image = film_writer::JoinChunks(film_writer::FilmChunks(d, {film_writer::RecordFromStream(stream)}));
    UseFilm(image);
    headless::EndAt(50);
    Watch watch(trace::Gdi);
    ASSERT_EQ(Run({"/s"}), 0);
    std::vector<Drawn> drawn = DrawnFrames(watch);
    ASSERT_EQ(drawn.size(), 1u);
    int w = 0, h = 0;
    const uint32_t* p = headless::DrawnPixels(&w, &h);
    int left = drawn[0].x, top = drawn[0].y;
    int sprite = 0, other = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool inside = x >= left && x < left + 40 && y >= top && y < top + 30;
            uint32_t want = inside ? 0xC81E4Du : 0;
            if (p[static_cast<size_t>(y) * w + x] != want) (inside ? sprite : other)++;
        }
    EXPECT_EQ(sprite, 0) << "pixels of the sprite not in colour 0";
    EXPECT_EQ(other, 0) << "pixels outside the sprite not black";
}

// Fast mode sets no timer; each idle pass is one step, as fast as the loop
// turns (the layer shows one picture per refresh, 60 a second here).
TEST_F(RunTest, FastModeStepsOnEveryIdlePass)
{
    UseFilm(ColourfulFilm(20, 20, 2), "Fast=1\n");
    headless::EndAt(1000);
    Watch watch(trace::Timer | trace::Motion | trace::Gdi);
    EXPECT_EQ(Run({"/s"}), 0);
    EXPECT_EQ(watch.Count("SetTimer"), 0u);
    EXPECT_EQ(watch.Count("KillTimer"), 0u);
    EXPECT_GE(watch.Count("Step"), 60u);
    EXPECT_EQ(watch.Count("Step"), watch.Count("StretchDIBits"));
}

// In fast mode with no film every idle pass does nothing and asks for
// another; input still ends the saver.
TEST_F(RunTest, FastModeWithoutAFilmStaysBlackUntilInput)
{
    UseFilm({}, "Fast=1\n");
    headless::Key(500, "a", true);
    headless::EndAt(5000);
    Watch watch(trace::Timer | trace::Motion | trace::Gdi | trace::Msg);
    EXPECT_EQ(Run({"/s"}), 0);
    EXPECT_EQ(watch.Count("SetTimer"), 0u);
    EXPECT_EQ(watch.Count("Step"), 0u);
    EXPECT_EQ(watch.Count("StretchDIBits"), 0u);
    ASSERT_EQ(watch.ClosesPosted().size(), 1u);
    // At the first idle pass after the key, one refresh later at most.
    EXPECT_GE(watch.ClosesPosted()[0]["t"], 500);
    EXPECT_LE(watch.ClosesPosted()[0]["t"], 517);
    EXPECT_TRUE(ScreenIsBlack());
}

// Input through the whole program: what ends the saver, and when. The
// headless cursor starts at the screen's centre, and the window's appearing
// under it makes the first WM_MOUSEMOVE, which records the first position
// there.
TEST_F(RunTest, InputThatEndsTheSaver)
{
    struct Event {
        uint32_t at;
        enum { Move, Key, Button, Deactivate } kind;
        int x = 0, y = 0;
        const char* key = nullptr;
        headless::Button button = headless::Button::Left;
    };
    using E = Event;
    struct Row {
        const char* what;
        std::vector<Event> events;
        int endsAt;  // -1: not ended by input
    };
    std::vector<Event> backAndForth;
    for (uint32_t k = 0; k < 10; k++) backAndForth.push_back({100 + k * 100, E::Move, k % 2 ? -3 : 3, 0});
    const Row rows[] = {
        {"nothing", {}, -1},
        {"3 pixels from the first position", {{100, E::Move, 2, 1}}, -1},
        {"4 pixels: 2 right and 2 down", {{100, E::Move, 2, 2}}, 100},
        {"4 pixels in one direction", {{100, E::Move, 0, -4}}, 100},
        {"far from where the window appeared", {{100, E::Move, 200, 150}}, 100},
        {"small movements that add up", {{100, E::Move, 1, 0}, {200, E::Move, 1, 0}, {300, E::Move, 0, 1}, {400, E::Move, 1, 0}}, 400},
        {"back and forth around the first position", backAndForth, -1},
        {"a key", {{300, E::Key, 0, 0, "a"}}, 300},
        {"a system key", {{300, E::Key, 0, 0, "F10"}}, 300},
        {"Alt", {{300, E::Key, 0, 0, "Alt"}}, 300},
        {"the left button", {{300, E::Button, 0, 0, nullptr, headless::Button::Left}}, 300},
        {"the right button", {{300, E::Button, 0, 0, nullptr, headless::Button::Right}}, 300},
        {"the middle button", {{300, E::Button, 0, 0, nullptr, headless::Button::Middle}}, 300},
        {"deactivation 3 pixels away", {{100, E::Move, 3, 0}, {200, E::Deactivate}}, -1},
    };
    for (const Row& r : rows) {
        FreshProgram(kWidth, kHeight);
        for (const Event& e : r.events) {
            switch (e.kind) {
            case E::Move: headless::MouseMoveBy(e.at, e.x, e.y); break;
            case E::Key:
                headless::Key(e.at, e.key, true);
                headless::Key(e.at + 50, e.key, false);
                break;
            case E::Button:
                headless::MouseButton(e.at, e.button, true);
                headless::MouseButton(e.at + 50, e.button, false);
                break;
            case E::Deactivate: headless::Deactivate(e.at); break;
            }
        }
        headless::EndAt(3000);
        Watch watch(trace::Msg);
        EXPECT_EQ(Run({"/s"}), 0) << r.what;
        std::vector<json> closes = watch.ClosesPosted();
        if (r.endsAt < 0) {
            EXPECT_TRUE(closes.empty()) << r.what;
        } else {
            ASSERT_FALSE(closes.empty()) << r.what;
            EXPECT_EQ(closes[0]["t"], r.endsAt) << r.what;
        }
        std::vector<json> quits = watch.Of("PostQuitMessage");
        ASSERT_EQ(quits.size(), 1u) << r.what;
        EXPECT_EQ(quits[0]["code"], 0) << r.what;
    }
}

// With a monitor beside the screen, what happens over it counts as over the
// screen: the first position may lie there, and the distance from it decides
// as ever; a button there ends the saver, its nudge staying on the monitor.
TEST_F(RunTest, InputOverAnotherMonitorEndsTheSaverAsOverTheScreen)
{
    struct Row {
        const char* what;
        backend::Rect other;
        std::vector<std::pair<int, int>> moves;  // to these places, 100 ms apart, from 0
        bool click;                              // then a click, 100 ms later
        int endsAt;                              // -1: not ended by input
    };
    const backend::Rect right{640, -100, 1664, 668}, left{-1024, 0, 0, 768};
    const Row rows[] = {
        {"3 pixels on the right-hand monitor", right, {{1000, -50}, {1002, -49}}, false, -1},
        {"4 pixels there", right, {{1000, -50}, {1002, -48}}, false, 100},
        {"4 pixels on a monitor to the left", left, {{-500, 300}, {-504, 300}}, false, 100},
        {"from the screen onto the other", right, {{320, 240}, {700, 240}}, false, 100},
        {"a click there", right, {{1000, 600}}, true, 100},
        {"a click at its far corner", right, {{1663, 667}}, true, 100},
    };
    for (const Row& r : rows) {
        FreshProgram(kWidth, kHeight);
        headless::SetOtherMonitors({r.other});
        uint32_t at = 0;
        for (auto [x, y] : r.moves) {
            headless::MouseMoveTo(at, x, y);
            at += 100;
        }
        if (r.click) {
            headless::MouseButton(at, headless::Button::Left, true);
            headless::MouseButton(at + 50, headless::Button::Left, false);
        }
        headless::EndAt(3000);
        Watch watch(trace::Msg | trace::Cursor);
        EXPECT_EQ(Run({"/s"}), 0) << r.what;
        std::vector<json> closes = watch.ClosesPosted();
        if (r.endsAt < 0) {
            EXPECT_TRUE(closes.empty()) << r.what;
        } else {
            ASSERT_FALSE(closes.empty()) << r.what;
            EXPECT_EQ(closes[0]["t"], r.endsAt) << r.what;
        }
        std::vector<json> first = watch.Of("GetCursorPos");
        ASSERT_FALSE(first.empty()) << r.what;
        EXPECT_EQ(first[0]["x"], r.moves[0].first) << r.what << ": the first position";
        EXPECT_EQ(first[0]["y"], r.moves[0].second) << r.what << ": the first position";
        if (r.click) {
            // Up one and right one, or left one where it could move
            // neither right nor down.
            auto [x, y] = r.moves.back();
            int toX = x + 1 < r.other.right ? x + 1 : x - 1;
            std::vector<json> sets = watch.Of("SetCursorPos");
            ASSERT_EQ(sets.size(), 2u) << r.what;
            EXPECT_EQ(sets[1]["x"], toX) << r.what;
            EXPECT_EQ(sets[1]["y"], y - 1) << r.what;
        }
    }
}

// When the window cannot be created (here: a class of the same name whose
// procedure refuses it), start-up ends at once with nothing left behind:
// no timer, nothing painted, the screen's context let go, the film deleted.
TEST_F(RunTest, AWindowThatCannotBeCreatedEndsTheProgram)
{
    struct Row {
        const char* what;
        WNDPROC refuse;
    };
    const Row rows[] = {
        {"WM_NCCREATE refused",
         [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return m == WM_NCCREATE ? FALSE : DefWindowProc(h, m, w, l); }},
        {"WM_CREATE refused",
         [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l); }},
    };
    for (const Row& r : rows) {
        FreshProgram(kWidth, kHeight);
        UseFilm(ColourfulFilm(20, 20, 2));
        WNDCLASS wc{};
        wc.lpfnWndProc = r.refuse;
        wc.lpszClassName = "Afx:80b:1";  // the saver's class, the first the framework registers
        ASSERT_NE(RegisterClass(&wc), 0);
        headless::EndAt(1000);
        Watch watch(trace::Gdi | trace::Timer | trace::Mem | trace::Window);
        EXPECT_EQ(Run({"/s"}), 0) << r.what;
        EXPECT_EQ(watch.Of("CreateWindowEx").back()["result"], 0) << r.what;
        EXPECT_EQ(watch.Count("SetTimer"), 0u) << r.what;
        EXPECT_EQ(watch.Count("FillRect"), 0u) << r.what;
        EXPECT_EQ(watch.Count("StretchDIBits"), 0u) << r.what;
        EXPECT_EQ(watch.Count("GetDC"), 1u) << r.what;
        EXPECT_EQ(watch.Count("ReleaseDC"), 1u) << r.what;
        EXPECT_TRUE(watch.LiveBlocks().empty()) << r.what;
        EXPECT_EQ(theApp.m_pMainWnd, nullptr) << r.what;
        EXPECT_EQ(headless::NowMs(), 0u) << r.what << ": no message loop";
    }
}

// With the same screen, film and settings a run takes the same path.
TEST_F(RunTest, TheSameRunRepeatsItself)
{
    auto run = [this] {
        FreshProgram(kWidth, kHeight);
        Settings("[Config]\nAutoReverse=1\n");
        headless::EndAt(20000);
        Watch watch(trace::Motion | trace::Gdi);
        Run({"/s"});
        return watch.Lines();
    };
    std::vector<std::string> first = run(), second = run();
    EXPECT_GT(first.size(), 400u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace vistrane_test
