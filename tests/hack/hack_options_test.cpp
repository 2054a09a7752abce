// vistrane-hack's command line: where it draws, the settings it lays over
// the file, its errors; and the daemon's options description, every
// argument of which the command line must take.
#include "platform/win.h"
#include "tests/support/temp_dir.h"
#include "res/version_info.h"
#include "tools/vistrane-hack/hack_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using hack::HackOptions;
using hack::ParseHackOptions;
using Where = HackOptions::Where;

// One command line and what parsing it must give. In the rows below, window is 0 wherever where is
// not Where::Window.
struct Row {
    std::vector<std::string> args;
    const char* env;  // XSCREENSAVER_WINDOW; NULL: not set
    Where where;
    unsigned long window;
};

// Each row goes through ParseHackOptions with its own value for the environment variable, handed
// in as an argument, so the test never touches the real environment.
TEST(HackOptions, WhereItDraws)
{
    // The variable counts together with --root and not by itself: row 1 has it without --root and
    // still gets its own window. An empty value (row 7) is the same as none. Rows 8 and 9 name the
    // same window in two notations, 0x400007 being 4194311. Row 5 is the largest identifier taken,
    // 32 bits all set; one more is refused in ErrorsAndHelp. In row 10 the explicit --window-id
    // beats the variable.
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
        // ASSERT ends the whole test at the first refused row, since the options of a refused
        // command line are not worth comparing.
        ASSERT_TRUE(p.run) << "row " << i << ": " << p.message;
        EXPECT_EQ(p.options.where, rows[i].where) << "row " << i;
        EXPECT_EQ(p.options.window, rows[i].window) << "row " << i;
        // For the settings that are optional this asks whether they were given, not whether they
        // are on: a setting explicitly given as false would fail here too. A setting left alone
        // must stay empty so that the settings file can still supply it.
        EXPECT_FALSE(p.options.film || p.options.bouncing || p.options.fast || p.options.autoReverse || p.options.fps)
            << "row " << i;
    }
}

// A setting has three states, on, off and not given, and the two command lines here cover them
// between them.
TEST(HackOptions, SettingsGivenAndNotGiven)
{
    // The film's path holds a space. It arrives as one argument, so it must come out whole,
    // without any splitting by the parser.
    hack::ParsedOptions all =
        ParseHackOptions({"--film", "/films/a b.kfm", "--bouncing", "--fast", "--auto-reverse", "--fps"}, nullptr);
    ASSERT_TRUE(all.run) << all.message;
    EXPECT_EQ(all.options.film, "/films/a b.kfm");
    EXPECT_EQ(all.options.bouncing, true);
    EXPECT_EQ(all.options.fast, true);
    EXPECT_EQ(all.options.autoReverse, true);
    EXPECT_TRUE(all.options.fps);

    // -wandering is the off form of bouncing, so it yields a false that was given, which differs
    // from bouncing not being mentioned.
    hack::ParsedOptions off = ParseHackOptions({"-wandering", "--no-fast", "--no-auto-reverse"}, nullptr);
    ASSERT_TRUE(off.run) << off.message;
    EXPECT_EQ(off.options.bouncing, false);
    EXPECT_EQ(off.options.fast, false);
    EXPECT_EQ(off.options.autoReverse, false);
    EXPECT_FALSE(off.options.film);

    // Auto Reverse spelt as one word, with one dash or two.
    struct Spelling {
        const char* arg;
        bool autoReverse;
    };
    // The spellings are parsed one at a time, because an on form and an off form on the same
    // command line are refused, as the check after the loop shows.
    for (Spelling s : {Spelling{"--autoreverse", true}, Spelling{"-autoreverse", true},
                       Spelling{"--no-autoreverse", false}, Spelling{"-no-autoreverse", false}}) {
        hack::ParsedOptions one = ParseHackOptions({s.arg}, nullptr);
        ASSERT_TRUE(one.run) << s.arg << ": " << one.message;
        EXPECT_EQ(one.options.autoReverse, s.autoReverse) << s.arg;
    }
    // The one-word and the hyphenated spellings stand for the same setting, so contradicting forms
    // clash even when they are spelt differently.
    EXPECT_FALSE(ParseHackOptions({"--autoreverse", "--no-auto-reverse"}, nullptr).run);
}

TEST(HackOptions, ErrorsAndHelp)
{
    struct Bad {
        std::vector<std::string> args;
        const char* env;
        // A part of the expected message. An empty string is found in any text, so those rows
        // leave the wording open and just need some message, which the last check in the loop
        // demands.
        const char* says;
    };
    // Row 3 is 0xffffffff plus one, the first value beyond 32 bits. Rows 2, 15 and 21 start with a
    // good number and must still fail, so the whole value has to be read and not just its
    // beginning. In row 23 -mono is absent from the expected list because it is a known option,
    // while --zoom, its 3, x and /s remain in their order.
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
        /* 11 */ {{"--speed", "5"}, nullptr, "not a speed from 0.25 to 4"},
        /* 12 */ {{"/s"}, nullptr, "not expected: /s"},
        /* 13 */ {{"-speed", "0.2"}, nullptr, "not a speed"},
        /* 14 */ {{"--speed=fast"}, nullptr, "not a speed"},
        /* 15 */ {{"--speed", "1.5x"}, nullptr, "not a speed"},
        /* 16 */ {{"-delay"}, nullptr, "-delay needs a value"},
        /* 17 */ {{"--root", "-visual"}, nullptr, "-visual needs a value"},
        /* 18 */ {{"--display="}, nullptr, "--display"},
        /* 19 */ {{"--scale", "9"}, nullptr, "not a scale from 1 to 8"},
        /* 20 */ {{"-scale=0"}, nullptr, "not a scale from 1 to 8"},
        /* 21 */ {{"--scale", "2x"}, nullptr, "not a scale"},
        /* 22 */ {{"--scale"}, nullptr, ""},
        // What is not expected is listed in the order given.
        /* 23 */ {{"--zoom", "3", "-mono", "x", "/s"}, nullptr, "not expected: --zoom 3 x /s"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        hack::ParsedOptions p = ParseHackOptions(rows[i].args, rows[i].env);
        EXPECT_FALSE(p.run) << "row " << i;
        // Status 2 marks an error. Help and version also come back with run false, but with status
        // 0, so a caller has to look at both fields.
        EXPECT_EQ(p.status, 2) << "row " << i;
        EXPECT_NE(p.message.find(rows[i].says), std::string::npos) << "row " << i << ": " << p.message;
        EXPECT_FALSE(p.message.empty()) << "row " << i;
    }
    hack::ParsedOptions help = ParseHackOptions({"--help"}, nullptr);
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--window-id", "--root", "--window", "--display", "--film", "--bouncing", "--wandering",
                               "--fast", "--auto-reverse", "--speed", "--scale", "--fps", "--no-fps", "--version", "-mono",
                               "-delay"})
        EXPECT_NE(help.message.find(option), std::string::npos) << option;
}

// What idle daemons pass to every screen saver is taken: one dash or two,
// with a value where the option has one; those that act here act, the
// others change nothing.
TEST(HackOptions, TheDaemonsStandardOptions)
{
    // This local Row hides the one at the top of the namespace. It has no window number, so row 14
    // checks that the variable selects a window but not which one.
    struct Row {
        std::vector<std::string> args;
        const char* env;  // XSCREENSAVER_WINDOW
        Where where;
        bool fps;
        const char* display;  // NULL: not given
    };
    // Rows 14 and 15 both say -root: with the variable set the result is that window, without it
    // the root. Row 13 mixes the forms: a value after an equals sign, a leading plus, and an -xrm
    // value that holds a space.
    const Row rows[] = {
        /* 0 */ {{"-window"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 1 */ {{"-mono"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 2 */ {{"-install"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 3 */ {{"-noinstall"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 4 */ {{"-visual", "default"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 5 */ {{"-delay", "20000"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 6 */ {{"-no-fps"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 7 */ {{"-pair"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 8 */ {{"-display", ":7"}, nullptr, Where::OwnWindow, false, ":7"},
        /* 9 */ {{"-geometry", "640x480+10+10"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 10 */ {{"-fg", "white"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 11 */ {{"-bg", "#000000"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 12 */ {{"-sync"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 13 */ {{"--mono", "--visual=TrueColor", "--delay=5", "+rv", "-xrm", "*foo: bar"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 14 */ {{"-root", "-mono", "-delay", "10000", "-fps", "-visual", "best"}, "0x400007", Where::Window, true, nullptr},
        /* 15 */ {{"--display=host:0.1", "-root"}, nullptr, Where::Root, false, "host:0.1"},
        // Of --root and --window the last counts, and so of --fps and --no-fps;
        // --window-id wins over both.
        /* 16 */ {{"-root", "-window"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 17 */ {{"-window", "-root"}, nullptr, Where::Root, false, nullptr},
        /* 18 */ {{"-window", "-window-id", "0x2a", "-root"}, nullptr, Where::Window, false, nullptr},
        /* 19 */ {{"-fps", "-no-fps"}, nullptr, Where::OwnWindow, false, nullptr},
        /* 20 */ {{"-no-fps", "--fps"}, nullptr, Where::OwnWindow, true, nullptr},
        // The whole list of the daemons' usual arguments at once.
        /* 21 */ {{"-window", "-mono", "-install", "-noinstall", "-visual", "default", "-delay", "10", "-no-fps", "-pair",
                   "-display", ":0", "-geometry", "10x10", "-fg", "red", "-bg", "blue", "-sync"},
                  nullptr, Where::OwnWindow, false, ":0"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        hack::ParsedOptions p = ParseHackOptions(rows[i].args, rows[i].env);
        ASSERT_TRUE(p.run) << "row " << i << ": " << p.message;
        EXPECT_EQ(p.options.where, rows[i].where) << "row " << i;
        EXPECT_EQ(p.options.fps, rows[i].fps) << "row " << i;
        // A display that was not given and a NULL in the row both turn into "(none)", so one
        // comparison covers both cases.
        EXPECT_EQ(p.options.display.value_or("(none)"), rows[i].display ? rows[i].display : "(none)") << "row " << i;
        EXPECT_FALSE(p.options.film || p.options.bouncing || p.options.fast || p.options.autoReverse) << "row " << i;
        // Without --speed the factor is 1.0, which leaves the film's pace as it is.
        EXPECT_EQ(p.options.speed, 1.0) << "row " << i;
        // 0 stands for no --scale given. It cannot be confused with a real value, since the option
        // takes 1 to 8 and refuses 0.
        EXPECT_EQ(p.options.scale, 0) << "row " << i;
    }
}

// Values of our own options are values, whatever they look like; --speed
// takes 0.25 to 4, --scale 1 to 8.
TEST(HackOptions, ValuesAndSpeed)
{
    // The film's name begins like the standard option -mono. The word after -film must be taken as
    // its value before anything looks at its dash.
    hack::ParsedOptions film = ParseHackOptions({"-film", "-mono.kfm", "--speed", "0.25"}, nullptr);
    ASSERT_TRUE(film.run) << film.message;
    EXPECT_EQ(film.options.film, "-mono.kfm");
    // 0.25 is the lowest speed taken and 4 the highest. Both are exact in binary, so comparing
    // with EXPECT_EQ needs no tolerance.
    EXPECT_EQ(film.options.speed, 0.25);
    hack::ParsedOptions fast = ParseHackOptions({"-speed=4"}, nullptr);
    ASSERT_TRUE(fast.run) << fast.message;
    EXPECT_EQ(fast.options.speed, 4.0);
    // Both ends of the range and one value between. The -root that follows shows that -scale takes
    // one word as its value and leaves the next to be parsed as an option.
    for (int n : {1, 3, 8}) {
        hack::ParsedOptions scaled = ParseHackOptions({"-scale", std::to_string(n), "-root"}, nullptr);
        ASSERT_TRUE(scaled.run) << scaled.message;
        EXPECT_EQ(scaled.options.scale, n);
        EXPECT_EQ(scaled.options.where, Where::Root);
    }
}

// --help and --version name the program as it was started.
TEST(HackOptions, HelpAndVersionNameTheProgram)
{
    hack::ParsedOptions version = ParseHackOptions({"-version"}, nullptr, "vistrane");
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.status, 0);
    // The macros are string literals that the compiler joins with their neighbours, so the
    // expected text follows the version header without a change here.
    EXPECT_EQ(version.message, "vistrane " VISTRANE_VERSION " (" VISTRANE_DATE ")");
    hack::ParsedOptions help = ParseHackOptions({"--help"}, nullptr, "vistrane");
    EXPECT_EQ(help.status, 0);
    // The space after the name matters: "Usage: vistrane-hack" would not match. The next check
    // then rules out that longer name anywhere in the help text.
    EXPECT_NE(help.message.find("Usage: vistrane "), std::string::npos) << help.message;
    EXPECT_EQ(help.message.find("vistrane-hack"), std::string::npos) << help.message;
}

// The options become the settings for the run; the file keeps its own, and
// what no option gives still comes from it.
TEST(HackOptions, OverrideTheSettingsFileForTheRun)
{
    vistrane_test::TempDir dir;
    std::string ini = dir.Path("vistrane.INI");
    // The file says the opposite of the options wherever both speak: Bouncing is 1 against
    // --wandering, AutoReverse 0 against --auto-reverse. A value that still came from the file
    // would therefore show. Fast has no option below, so its 1 must come through.
    const std::string content = "[Film]\nName=/films/file.kfm\n[Config]\nBouncing=1\nFast=1\nAutoReverse=0\n";
    vistrane_test::WriteFile(ini, content);
    hack::ParsedOptions p = ParseHackOptions({"--film", "/films/option.kfm", "--wandering", "--auto-reverse"}, nullptr);
    ASSERT_TRUE(p.run);
    // From here on the profile functions answer with the options' values, until
    // ClearProfileOverrides is called at the end.
    hack::OverrideSettings(p.options);
    char name[260];
    GetPrivateProfileString("Film", "Name", "", name, sizeof name, ini.c_str());
    EXPECT_STREQ(name, "/films/option.kfm");
    // The default of 7 is neither in the file nor given by an option, so a 7 here would mean that
    // the key was not found at all.
    EXPECT_EQ(GetPrivateProfileInt("Config", "Bouncing", 7, ini.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Config", "AutoReverse", 7, ini.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 7, ini.c_str()), 1u);  // from the file
    EXPECT_EQ(vistrane_test::ReadFile(ini), content);
    // The overrides outlive the parsed options and would reach later profile reads in this
    // process. The checks after OverrideSettings are EXPECT, which carry on after a failure, so
    // this line is still reached.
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
    // A file's % is a path; a number's % each of its low, high and default
    // values.
    static const std::regex kElement("<(file|boolean|option|command|number)\\b[^>]*>");
    // The equals sign must follow the name directly, so arg-set is not mistaken for a plain arg.
    // Group 2 is the text between the quotes.
    static const std::regex kArg("\\b(arg|arg-set|arg-unset)=\"([^\"]*)\"");
    static const std::regex kNumber("\\b(low|high|default)=\"([^\"]*)\"");
    size_t seen = 0;
    for (auto el = std::sregex_iterator(xml.begin(), xml.end(), kElement); el != std::sregex_iterator(); ++el) {
        // The iterators of the inner loops point into this string, so it has to be a named copy
        // that lives as long as they do.
        std::string element = (*el)[0];
        // Used for elements that are not numbers. An argument without a % is left unchanged by the
        // replacement and is simply tried once.
        std::vector<std::string> values = {"/films/chosen.kfm"};
        if ((*el)[1] == "number") {
            values.clear();
            for (auto n = std::sregex_iterator(element.begin(), element.end(), kNumber); n != std::sregex_iterator(); ++n)
                values.push_back((*n)[2]);
            // A number that lacked one of the three attributes would be tried with fewer values,
            // or with none, and pass unnoticed without this check.
            EXPECT_EQ(values.size(), 3u) << element;
        }
        for (auto it = std::sregex_iterator(element.begin(), element.end(), kArg); it != std::sregex_iterator(); ++it) {
            std::string arg = (*it)[2];
            for (const std::string& value : values) {
                std::vector<std::string> words;
                // The description holds an option and its value in one string, so it is cut at
                // white space: "--speed %" with 4 becomes the words --speed and 4. The chosen path
                // must therefore contain no space, and no $ either, which regex_replace would read
                // as a format sign.
                std::istringstream split(std::regex_replace(arg, std::regex("%"), value));
                for (std::string w; split >> w;) words.push_back(w);
                hack::ParsedOptions p = ParseHackOptions(words, nullptr);
                EXPECT_TRUE(p.run) << "\"" << arg << "\" with " << value << ": " << p.message;
            }
            // Counts arguments, not the values tried with them, so a number with three values
            // still adds one per argument.
            seen++;
        }
    }
    // If the patterns matched nothing, the loops would pass without checking anything; the fixed
    // count prevents that. It has to be changed along with the description when an argument is
    // added or removed.
    EXPECT_EQ(seen, 10u) << "the arguments of vistrane.xml";
}

// The settings dialog's Fast and Auto Reverse boxes switch their setting on
// when ticked and off when not: each passes an argument both ways, and the
// two give the setting as true and false.
TEST(HackOptions, TheSettingsBoxesSwitchOnAndOff)
{
    std::ifstream in(VISTRANE_HACK_XML);
    ASSERT_TRUE(in) << VISTRANE_HACK_XML;
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    struct Row {
        const char* id;
        // A pointer to the member, so that the same loop can check either setting.
        std::optional<bool> HackOptions::*setting;
    };
    const Row rows[] = {{"fast", &HackOptions::fast}, {"autoreverse", &HackOptions::autoReverse}};
    for (const Row& r : rows) {
        std::smatch box;
        // The pattern expects id as the first attribute, one space after the element's name;
        // another order in the description would fail here.
        ASSERT_TRUE(std::regex_search(xml, box, std::regex(std::string("<boolean id=\"") + r.id + "\"[^>]*>"))) << r.id;
        // The next search keeps iterators into this string, which is why the match is copied into
        // a variable first.
        std::string element = box[0];
        for (const auto& [attribute, want] : {std::pair{"arg-set", true}, std::pair{"arg-unset", false}}) {
            std::smatch arg;
            ASSERT_TRUE(std::regex_search(element, arg, std::regex(std::string(attribute) + "=\"([^\"]*)\"")))
                << r.id << " has no " << attribute;
            // The attribute's text is passed as a single word, without the splitting used in the
            // test above, so it has to be one argument with no separate value.
            hack::ParsedOptions p = ParseHackOptions({arg[1]}, nullptr);
            ASSERT_TRUE(p.run) << arg[1] << ": " << p.message;
            // An empty optional equals neither true nor false, so an argument that is accepted but
            // leaves the setting untouched fails here, even where false is wanted.
            EXPECT_EQ(p.options.*r.setting, want) << r.id << " " << attribute << " " << arg[1];
        }
    }
}

}  // namespace
