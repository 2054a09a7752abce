// vistrane's command line, run as its own process with no display: --help,
// -h and --version as the whole command line are answered before the
// program sees it; everything else is the program's, which ends at once on
// what it does not know and tries to open a display for its modes.
#include "res/version_info.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vistrane_test::ReadFile;
using vistrane_test::TempDir;

struct Outcome {
    int status;
    std::string out, err;
};

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No display, no Wayland: a mode that the program takes says so
        // and ends with status 1; nothing else may try.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_RUNTIME_DIR");
        setenv("VISTRANE_WINDIR", windir.c_str(), 1);
    }

    Outcome Vistrane(const std::vector<std::string>& args)
    {
        int status = vistrane_test::RunProcess(VISTRANE_PATH, args, dir.Path("stdout"), dir.Path("stderr"));
        return {status, ReadFile(dir.Path("stdout")), ReadFile(dir.Path("stderr"))};
    }

    TempDir dir;
    std::string windir = dir.Path("settings folder");
};

TEST_F(CommandLineTest, HelpAndVersionAreAnsweredBeforeTheProgram)
{
    Outcome help = Vistrane({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: vistrane [/s | /c]\n", 0), 0u) << help.out;
    for (const char* says : {"  /s ", "also -s, s", "  /c ", "also -c, c, or nothing", "--version", "letters regardless of case"})
        EXPECT_NE(help.out.find(says), std::string::npos) << "the usage does not say \"" << says << "\":\n" << help.out;
    EXPECT_NE(help.out.find("Settings: " + windir + "/vistrane.INI\n"), std::string::npos) << help.out;

    Outcome h = Vistrane({"-h"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, help.out);

    Outcome version = Vistrane({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vistrane " VISTRANE_VERSION " (" VISTRANE_DATE ")\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"stderr", "stdout"})) << "settings were written";
}

TEST_F(CommandLineTest, EverythingElseIsTheProgramsAsBefore)
{
    struct Row {
        std::vector<std::string> args;
        int status;
        bool triesDisplay;  // the program took a mode and looked for a display
    };
    const Row rows[] = {
        /* 0 */ {{"--Help"}, 0, false},
        /* 1 */ {{"-H"}, 0, false},
        /* 2 */ {{"--VERSION"}, 0, false},
        /* 3 */ {{"--help", "x"}, 0, false},
        /* 4 */ {{"--version", "--help"}, 0, false},
        /* 5 */ {{"--help "}, 0, false},
        /* 6 */ {{"-help"}, 0, false},
        /* 7 */ {{"/?"}, 0, false},
        /* 8 */ {{"--bogus"}, 0, false},
        /* 9 */ {{"/S"}, 1, true},
        /* 10 */ {{"-s"}, 1, true},
        /* 11 */ {{"s"}, 1, true},
        /* 12 */ {{"/c"}, 1, true},
        /* 13 */ {{""}, 1, true},
        /* 14 */ {{}, 1, true},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        Outcome r = Vistrane(rows[i].args);
        EXPECT_EQ(r.status, rows[i].status) << "row " << i << ": " << r.err;
        EXPECT_EQ(r.out, "") << "row " << i;
        if (rows[i].triesDisplay) {
            EXPECT_EQ(r.err.rfind("vistrane: cannot open a display: ", 0), 0u) << "row " << i << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, "") << "row " << i;
        }
    }
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"stderr", "stdout"})) << "settings were written";
}

}  // namespace
