// vistrane-sim end to end: the real executable with its options, its trace,
// screenshots and GIF, its input script, its errors, and runs in separate
// processes that repeat each other.
#include "film/film_writer.h"
#include "tests/film/film_support.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

using nlohmann::json;
using vistrane_test::ReadFile;
using vistrane_test::TempDir;
using vistrane_test::WriteFile;

// The exit status and all that the run wrote on standard error, which the assertions print when a
// run fails.
struct Ran {
    int status;
    std::string err;
};

// Each test gets a fresh temporary folder for its settings, scripts and results. Within one test
// the settings file stays from one Sim call to the next until Settings replaces it.
class SimTest : public ::testing::Test {
protected:
    // The simulator with the test's settings folder and these options.
    Ran Sim(std::vector<std::string> args)
    {
        // The settings folder goes in front of the test's own options, so no run depends on the
        // settings of the machine.
        args.insert(args.begin(), {"--windir", windir()});
        int status = vistrane_test::RunProcess(SIM_PATH, args, dir.Path("stdout"), dir.Path("stderr"));
        return {status, ReadFile(dir.Path("stderr"))};
    }
    std::string windir()
    {
        std::string w = dir.Path("windows");
        // Does nothing when the folder is already there, so windir() can be called any number of
        // times and in any order with Settings.
        std::filesystem::create_directories(w);
        return w;
    }
    // Replaces the whole file: Settings("") removes the keys set earlier in the test and brings
    // the defaults back.
    void Settings(const std::string& text) { WriteFile(windir() + "/vistrane.INI", text); }

    // Reads the file at TracePath() anew on each call, so it shows the latest run that traced
    // there. An empty fn gives every event.
    std::vector<json> Trace(const std::string& fn = "")
    {
        std::vector<json> out;
        std::istringstream in(ReadFile(dir.Path("trace")));
        for (std::string line; std::getline(in, line);) {
            json e = json::parse(line);
            if (fn.empty() || e["fn"] == fn) out.push_back(e);
        }
        return out;
    }
    std::string TracePath() { return dir.Path("trace"); }

    TempDir dir;
};

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& path)
{
    // A PNG starts with 8 bytes of signature, then the IHDR chunk's length and type, 4 bytes each;
    // width is at 16 and height at 20, hence the 24 bytes needed. A missing, short or different
    // file gives {0, 0}, which no expected size equals.
    std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // Big-endian: 800 is stored as 00 00 03 20, and 3 * 256 + 32 = 800. The casts matter for bytes
    // from 0x80 up, such as the 0xC8 of a height of 200, which would turn negative where char is
    // signed.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {be32(16), be32(20)};
}

// With no settings the saver plays the built-in film on the screen asked
// for; the settings file is vistrane.INI in the folder given.
TEST_F(SimTest, ABuiltInFilmRunOnTheScreenAskedFor)
{
    Ran r = Sim({"--screen", "800x600", "--ticks", "5", "--trace", TracePath(), "--channels", "motion,profile,gdi",
                 "--shot", dir.Path("end.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> steps = Trace("Step");
    ASSERT_EQ(steps.size(), 5u);
    // The film is 96 x 64 and starts centred: (352, 268) on this screen.
    EXPECT_EQ(steps[0]["prev"], (std::vector<int>{(800 - 96) / 2, (600 - 64) / 2}));
    std::vector<json> draws = Trace("StretchDIBits");
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0]["w"], 96);
    for (const auto& e : Trace("GetPrivateProfileString")) EXPECT_EQ(e["file"], "vistrane.INI");
    // The first tick is at 0, so the fifth comes four periods later: 4 * 125 = 500.
    EXPECT_EQ(steps.back()["t"], 500) << "five ticks of the built-in film's 125 ms";
    EXPECT_EQ(PngSize(dir.Path("end.png")), (std::pair<int, int>{800, 600}));
}

TEST_F(SimTest, TheSettingsFolderDecides)
{
    Settings("[Config]\nBouncing=1\nAutoReverse=1\n");
    ASSERT_EQ(Sim({"--ticks", "300", "--trace", TracePath(), "--channels", "motion"}).status, 0);
    std::vector<json> steps = Trace("Step");
    ASSERT_EQ(steps.size(), 300u);
    // One mirrored step is enough, since when it comes depends on the path; turn, however, must
    // stay 0 in all 300 steps.
    bool mirrored = false;
    for (const auto& e : steps) {
        EXPECT_EQ(e["turn"], 0);
        mirrored = mirrored || e["mirror"] == 1;
    }
    EXPECT_TRUE(mirrored);
}

// Ticks count the calls of the animation, the first at the start included,
// with a film or without; time is virtual.
TEST_F(SimTest, TicksAndTime)
{
    // An empty film file leaves the saver without a film, while no name at all would give the
    // built-in one.
    std::string empty = dir.Path("empty.kfm");
    WriteFile(empty, "");
    Settings("[Film]\nName=" + empty + "\n");
    ASSERT_EQ(Sim({"--ticks", "3", "--trace", TracePath(), "--channels", "msg,motion"}).status, 0);
    EXPECT_TRUE(Trace("Step").empty());
    ASSERT_EQ(Trace("RequestEnd").size(), 1u);
    EXPECT_EQ(Trace("RequestEnd")[0]["t"], 20) << "a film period of 0 ticks every 10 ms: at 0, 10, 20";

    // In fast mode without a film nothing is animated after the start; the
    // ticks are the idle passes, one per refresh of the 60 Hz display.
    Settings("[Film]\nName=" + empty + "\n[Config]\nFast=1\n");
    // The first tick is the start itself, so 31 ticks are 30 refreshes: 30 / 60 s = 500 ms. The
    // upper bound leaves room for about one refresh more, 16.7 ms.
    ASSERT_EQ(Sim({"--ticks", "31", "--trace", TracePath(), "--channels", "msg,timer"}).status, 0);
    EXPECT_TRUE(Trace("SetTimer").empty());
    std::vector<json> quit = Trace("PostQuitMessage");
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_GE(quit[0]["t"], 500) << "30 refreshes after the start";
    EXPECT_LE(quit[0]["t"], 520);

    // Drops the empty film and the fast mode, so the built-in film plays on its timer again.
    Settings("");
    ASSERT_EQ(Sim({"--time", "1000", "--trace", TracePath(), "--channels", "motion"}).status, 0);
    size_t n = Trace("Step").size();
    // Ticks at 0, 125 and so on to 875 make eight; the one due at 1000, just as the time runs out,
    // may count or not.
    EXPECT_GE(n, 8u) << "a tick every 125 ms";
    EXPECT_LE(n, 9u);

    Settings("[Config]\nFast=1\n");
    ASSERT_EQ(Sim({"--ticks", "10000", "--trace", TracePath(), "--channels", "timer,motion"}).status, 0);
    // In fast mode with a film every tick is a step, and no timer is set to drive them.
    EXPECT_EQ(Trace("Step").size(), 10000u);
    EXPECT_TRUE(Trace("SetTimer").empty());
}

TEST_F(SimTest, TheInputScriptEndsTheRunAsInputWould)
{
    // The first move ends at (514, 385), 2 + 1 = 3 from the centre (512, 384), and must not close
    // the saver; nor may the deactivation. The moveto makes it 4 and does. The comment and the
    // blank line are skipped.
    WriteFile(dir.Path("input"), "# comment\n\n100 move 2 1\n200 deactivate\n300 moveto 514 386\n5000 key a\n");
    ASSERT_EQ(Sim({"--input", dir.Path("input"), "--trace", TracePath(), "--channels", "msg"}).status, 0);
    std::vector<json> closes;
    for (const auto& e : Trace("PostMessage"))
        if (e["msg"] == "WM_CLOSE") closes.push_back(e);
    ASSERT_FALSE(closes.empty());
    EXPECT_EQ(closes[0]["t"], 300) << "2 + 2 from the centre of 1024 x 768, where the first position was recorded";

    // A key and a mouse button end the run at the very time of the event, here 100.
    for (const char* line : {"100 key Escape", "100 button middle"}) {
        WriteFile(dir.Path("input"), std::string(line) + "\n");
        ASSERT_EQ(Sim({"--input", dir.Path("input"), "--trace", TracePath(), "--channels", "msg"}).status, 0) << line;
        EXPECT_FALSE(Trace("PostQuitMessage").empty()) << line;
        EXPECT_EQ(Trace("PostQuitMessage")[0]["t"], 100) << line;
    }
}

// Status 2 marks the simulator's own errors, apart from the 1 with which the program reports
// settings it could not save.
TEST_F(SimTest, ItsOwnErrorsGiveStatus2)
{
    struct Row {
        std::vector<std::string> args;
        std::string input;   // written to the input file when not empty
        std::string message; // part of what it says
    };
    // "INPUT" stands for the path of the input file, known only at run time. That file is named
    // "input", so "input:2:" is the end of its path followed by the number of the faulty script
    // line.
    const Row rows[] = {
        {{"--screen", "0x600"}, "", "--screen"},
        {{"--screen", "800"}, "", "--screen"},
        {{"--screen", "99999x10"}, "", "--screen"},
        {{"--ticks", "0"}, "", "--ticks"},
        {{"--ticks", "5", "--time", "100"}, "", "excludes"},
        {{"--frobnicate"}, "", "frobnicate"},
        {{"--input", "INPUT"}, "100 move 1 1\n200 wiggle\n", "input:2: unknown event"},
        {{"--input", "INPUT"}, "x move 1 1\n", "input:1:"},
        {{"--input", "INPUT"}, "10 move 1\n", "input:1: move takes two"},
        {{"--input", "INPUT"}, "10 key NoSuchKey\n", "unknown key"},
        {{"--input", "INPUT"}, "10 button up\n", "left, right or middle"},
        {{"--input", "INPUT"}, "10 deactivate now\n", "input:1:"},
        {{"--input", "/nonexistent/input"}, "", "cannot be read"},
        {{"--gif", "/nonexistent/a.gif"}, "", "a.gif"},
        {{"--trace", "/nonexistent/trace.json"}, "", "/nonexistent/trace.json: cannot be written"},
    };
    for (const Row& r : rows) {
        // A copy, because the rows are const and the placeholder is replaced in it.
        std::vector<std::string> args = r.args;
        if (!r.input.empty()) WriteFile(dir.Path("input"), r.input);
        for (auto& a : args)
            if (a == "INPUT") a = dir.Path("input");
        Ran ran = Sim(args);
        EXPECT_EQ(ran.status, 2) << args[0] << " " << r.input;
        EXPECT_NE(ran.err.find(r.message), std::string::npos) << ran.err;
    }
}

TEST_F(SimTest, OtherCommandLinesEndAtOnce)
{
    // "/s " with its trailing space is not "/s": it ends with status 0 and opens no window.
    for (const char* cmdLine : {"/x", "/s "}) {
        ASSERT_EQ(Sim({"--cmdline", cmdLine, "--trace", TracePath(), "--channels", "motion,window"}).status, 0) << cmdLine;
        EXPECT_TRUE(Trace("Step").empty()) << cmdLine;
        EXPECT_TRUE(Trace("CreateWindowEx").empty()) << cmdLine;
    }
}

// "/c" and the empty command line configure: the dialog plays its script
// and the program ends without a saver.
TEST_F(SimTest, ConfigurationRunsTheDialogScript)
{
    // 1005 selects "Wandering", stored as Bouncing=0, and 1007 turns the fast mode over, from its
    // default 0 to 1.
    WriteFile(dir.Path("dialog"), "click 1005\nclick 1007\nok\n");
    for (const char* cmdLine : {"/c", ""}) {
        // Both command lines must start from the defaults: with the first run's file still there,
        // the click on 1007 would turn Fast from 1 back to 0.
        std::remove((windir() + "/vistrane.INI").c_str());
        Ran ran = Sim({"--cmdline", cmdLine, "--dialog", dir.Path("dialog"), "--trace", TracePath(), "--channels", "motion,dialog"});
        ASSERT_EQ(ran.status, 0) << cmdLine << ran.err;
        EXPECT_TRUE(Trace("Step").empty()) << cmdLine;
        EXPECT_EQ(ReadFile(windir() + "/vistrane.INI"),
                  "[Config]\nFast=1\nBouncing=0\nAutoReverse=0\n[Film]\nName=\n[Network]\nLeft=\nRight=\n")
            << cmdLine;
    }
    // The unknown action is on the script's second line, and the error must give that number.
    WriteFile(dir.Path("bad"), "click 1005\nwave\n");
    Ran bad = Sim({"--cmdline", "/c", "--dialog", dir.Path("bad")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("2"), std::string::npos) << bad.err;
}

TEST_F(SimTest, AGifFrameAndAScreenshotPerTick)
{
    ASSERT_EQ(Sim({"--screen", "320x200", "--ticks", "12", "--gif", dir.Path("run.gif"), "--shots", dir.Path("shots")}).status, 0);
    int error = 0;
    GifFileType* gif = DGifOpenFileName(dir.Path("run.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    // Reads all the frames into SavedImages; before this call neither they nor ImageCount can be
    // used.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 320);
    EXPECT_EQ(gif->SHeight, 200);
    ASSERT_EQ(gif->ImageCount, 12);
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.Width, 320) << "the first frame is the whole screen";
    // A frame covers the film's old and new place together: its width of 96 plus the few pixels it
    // moved.
    EXPECT_LE(gif->SavedImages[5].ImageDesc.Width, 96 + 8) << "later ones what changed";
    int firstEight = 0;
    for (int i = 0; i < gif->ImageCount; i++) {
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        // GIF delays are whole hundredths of a second, so 12.5 cannot be stored and frames get 12
        // or 13.
        EXPECT_TRUE(gcb.DelayTime == 12 || gcb.DelayTime == 13) << "frame " << i << ": the film's 125 ms, " << gcb.DelayTime;
        if (i < 8) firstEight += gcb.DelayTime;
    }
    // The rounding must even out: eight delays of 12 would give 96 and eight of 13 would give 104,
    // and the GIF would drift from the film's speed.
    EXPECT_EQ(firstEight, 100) << "eight ticks of 125 ms: a second, in whole hundredths";
    // Frees the frames as well, so it has to follow the last use of SavedImages; gif is then free
    // to take the second file.
    DGifCloseFile(gif, &error);
    // Screenshots are numbered from 1 with five digits, one for each tick, so there is no
    // thirteenth.
    for (int n = 1; n <= 12; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "shots/tick-%05d.png", n);
        EXPECT_EQ(PngSize(dir.Path(name)), (std::pair<int, int>{320, 200})) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("shots/tick-00013.png")));
    // Two successive ticks must differ, or the same picture could have been saved twelve times.
    EXPECT_NE(ReadFile(dir.Path("shots/tick-00001.png")), ReadFile(dir.Path("shots/tick-00002.png")));

    // Ticks that change nothing (no film: a black screen) are frames too.
    std::string empty = dir.Path("empty.kfm");
    WriteFile(empty, "");
    Settings("[Film]\nName=" + empty + "\n");
    ASSERT_EQ(Sim({"--screen", "320x200", "--ticks", "5", "--gif", dir.Path("black.gif")}).status, 0);
    gif = DGifOpenFileName(dir.Path("black.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 5);
    DGifCloseFile(gif, &error);
}

// Two processes with the same screen, film and settings take the same path.
TEST_F(SimTest, TwoProcessesTakeTheSamePath)
{
    Settings("[Config]\nAutoReverse=1\n");
    // Each run has a trace file of its own, so that the second does not overwrite the first.
    ASSERT_EQ(Sim({"--ticks", "2000", "--trace", dir.Path("a"), "--channels", "motion,gdi"}).status, 0);
    ASSERT_EQ(Sim({"--ticks", "2000", "--trace", dir.Path("b"), "--channels", "motion,gdi"}).status, 0);
    std::string a = ReadFile(dir.Path("a"));
    // Two empty or very short traces would be equal too; the size shows that there was a path to
    // compare.
    EXPECT_GT(a.size(), 100000u);
    // Compared byte for byte, so times, positions and drawing calls must all agree.
    EXPECT_EQ(a, ReadFile(dir.Path("b")));
}

}  // namespace
