// vistrane-hack's command line: where it draws, the settings it lays over
// the file, its errors; and the daemon's options description, every
// argument of which the command line must take.
#include "platform/win.h"
#include "tests/support/temp_dir.h"
#include "tools/vistrane-hack/hack_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using hack::HackOptions;
using hack::ParseHackOptions;
using Where = HackOptions::Where;

struct Row {
    std::vector<std::string> args;
    const char* env;  // XSCREENSAVER_WINDOW; NULL: not set
    Where where;
    unsigned long window;
};

TEST(HackOptions, WhereItDraws)
{
    const Row rows[] = {
        /* 0 */ {{}, nullptr, Where::OwnWindow, 0},
        /* 1 */ {{}, "0x400007", Where::OwnWindow, 0},
        /* 2 */ {{"--window-id", "0x2a"}, nullptr, Where::Window, 42},
        /* 3 */ {{"--window-id", "42"}, nullptr, Where::Window, 42},
        /* 4 */ {{"--window-id=0X2A"}, nullptr, Where::Window, 42},
        /* 5 */ {{"-window-id", "0xffffffff"}, nullptr, Where::Window, 0xFFFFFFFFul},
        /* 6 */ {{"--root"}, nullptr, Where::Root, 0},
        /* 7 */ {{"--root"}, "", Where::Root, 0},
        /* 8 */ {{"--root"}, "0x400007", Where::Window, 0x400007},
        /* 9 */ {{"-root"}, "4194311", Where::Window, 4194311},
        /* 10 */ {{"--root", "--window-id", "0x10"}, "0x20", Where::Window, 0x10},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        hack::ParsedOptions p = ParseHackOptions(rows[i].args, rows[i].env);
        ASSERT_TRUE(p.run) << "row " << i << ": " << p.message;
        EXPECT_EQ(p.options.where, rows[i].where) << "row " << i;
        EXPECT_EQ(p.options.window, rows[i].window) << "row " << i;
        EXPECT_FALSE(p.options.film || p.options.bouncing || p.options.fast || p.options.autoReverse || p.options.fps)
            << "row " << i;
    }
}

TEST(HackOptions, SettingsGivenAndNotGiven)
{
    hack::ParsedOptions all =
        ParseHackOptions({"--film", "/films/a b.kfm", "--bouncing", "--fast", "--auto-reverse", "--fps"}, nullptr);
    ASSERT_TRUE(all.run) << all.message;
    EXPECT_EQ(all.options.film, "/films/a b.kfm");
    EXPECT_EQ(all.options.bouncing, true);
    EXPECT_EQ(all.options.fast, true);
    EXPECT_EQ(all.options.autoReverse, true);
    EXPECT_TRUE(all.options.fps);

    hack::ParsedOptions off = ParseHackOptions({"-wandering", "--no-fast", "--no-auto-reverse"}, nullptr);
    ASSERT_TRUE(off.run) << off.message;
    EXPECT_EQ(off.options.bouncing, false);
    EXPECT_EQ(off.options.fast, false);
    EXPECT_EQ(off.options.autoReverse, false);
    EXPECT_FALSE(off.options.film);
}

TEST(HackOptions, ErrorsAndHelp)
{
    struct Bad {
        std::vector<std::string> args;
        const char* env;
        const char* says;
    };
    const Bad rows[] = {
        /* 0 */ {{"--window-id", "0"}, nullptr, "not a window's identifier"},
        /* 1 */ {{"--window-id", "0x"}, nullptr, "not a window's identifier"},
        /* 2 */ {{"--window-id", "12abc"}, nullptr, "not a window's identifier"},
        /* 3 */ {{"--window-id", "0x100000000"}, nullptr, "not a window's identifier"},
        /* 4 */ {{"--window-id", "-5"}, nullptr, ""},
        /* 5 */ {{"--window-id"}, nullptr, ""},
        /* 6 */ {{"--root"}, "window", "XSCREENSAVER_WINDOW"},
        /* 7 */ {{"--bouncing", "--wandering"}, nullptr, ""},
        /* 8 */ {{"--fast", "--no-fast"}, nullptr, ""},
        /* 9 */ {{"--auto-reverse", "--no-auto-reverse"}, nullptr, ""},
        /* 10 */ {{"--film"}, nullptr, ""},
        /* 11 */ {{"--speed", "3"}, nullptr, ""},
        /* 12 */ {{"/s"}, nullptr, ""},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        hack::ParsedOptions p = ParseHackOptions(rows[i].args, rows[i].env);
        EXPECT_FALSE(p.run) << "row " << i;
        EXPECT_EQ(p.status, 2) << "row " << i;
        EXPECT_NE(p.message.find(rows[i].says), std::string::npos) << "row " << i << ": " << p.message;
        EXPECT_FALSE(p.message.empty()) << "row " << i;
    }
    hack::ParsedOptions help = ParseHackOptions({"--help"}, nullptr);
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--window-id", "--root", "--film", "--bouncing", "--wandering", "--fast", "--auto-reverse", "--fps"})
        EXPECT_NE(help.message.find(option), std::string::npos) << option;
}

// The options become the settings for the run; the file keeps its own, and
// what no option gives still comes from it.
TEST(HackOptions, OverrideTheSettingsFileForTheRun)
{
    vistrane_test::TempDir dir;
    std::string ini = dir.Path("vistrane.INI");
    const std::string content = "[Film]\nName=/films/file.kfm\n[Config]\nBouncing=1\nFast=1\nAutoReverse=0\n";
    vistrane_test::WriteFile(ini, content);
    hack::ParsedOptions p = ParseHackOptions({"--film", "/films/option.kfm", "--wandering", "--auto-reverse"}, nullptr);
    ASSERT_TRUE(p.run);
    hack::OverrideSettings(p.options);
    char name[260];
    GetPrivateProfileString("Film", "Name", "", name, sizeof name, ini.c_str());
    EXPECT_STREQ(name, "/films/option.kfm");
    EXPECT_EQ(GetPrivateProfileInt("Config", "Bouncing", 7, ini.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Config", "AutoReverse", 7, ini.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 7, ini.c_str()), 1u);  // from the file
    EXPECT_EQ(vistrane_test::ReadFile(ini), content);
    ClearProfileOverrides();
}

// Every argument that the daemon's settings dialog can pass, as the options
// description gives them, is one that the command line takes.
TEST(HackOptions, TakesEveryArgumentOfTheOptionsDescription)
{
    std::ifstream in(VISTRANE_HACK_XML);
    ASSERT_TRUE(in) << VISTRANE_HACK_XML;
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    static const std::regex kArg("\\b(arg|arg-set|arg-unset)=\"([^\"]*)\"");
    size_t seen = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kArg); it != std::sregex_iterator(); ++it) {
        std::string arg = (*it)[2];
        std::vector<std::string> words;
        std::istringstream split(std::regex_replace(arg, std::regex("%"), "/films/chosen.kfm"));
        for (std::string w; split >> w;) words.push_back(w);
        hack::ParsedOptions p = ParseHackOptions(words, nullptr);
        EXPECT_TRUE(p.run) << "\"" << arg << "\": " << p.message;
        seen++;
    }
    EXPECT_EQ(seen, 7u) << "the arguments of vistrane.xml";
}

}  // namespace
