// The configuration's OK when the settings cannot be saved, through the
// whole program (vistrane-sim, its own process): the six writes are tried
// in their order, one message box says where and why, the exit status is
// nonzero, and the old file is left byte for byte.
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unwritable_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>

namespace {

using nlohmann::json;
using vistrane_test::ReadFile;
using vistrane_test::TempDir;
using vistrane_test::Unwritable;
using vistrane_test::UnwritableSettings;
using vistrane_test::WriteFile;

// One run of the simulator: its exit status and its trace, parsed to one JSON object per line in
// the order written.
struct SimRun {
    int status;
    std::vector<json> trace;
};

// Runs the program with "/c" and plays the dialog script against the settings in windir. The
// script, trace and output files keep the same names in dir on every call, so a second run in the
// same folder replaces the first one's stderr.
SimRun Configure(const TempDir& dir, const std::string& windir, const std::string& script)
{
    WriteFile(dir.Path("dialog"), script);
    // Without this, a run that ended before writing a trace would be judged by the trace of the
    // run before it.
    std::remove(dir.Path("trace").c_str());
    int status = vistrane_test::RunProcess(SIM_PATH,
                                           {"--windir", windir, "--cmdline", "/c", "--dialog", dir.Path("dialog"), "--trace",
                                            dir.Path("trace"), "--channels", "profile,dialog"},
                                           dir.Path("stdout"), dir.Path("stderr"));
    SimRun run{status, {}};
    std::istringstream in(ReadFile(dir.Path("trace")));
    // A line that is not valid JSON makes parse throw, which fails the test instead of dropping
    // the event.
    for (std::string line; std::getline(in, line);) run.trace.push_back(json::parse(line));
    return run;
}

std::vector<json> Events(const SimRun& run, const std::string& fn)
{
    std::vector<json> out;
    for (const json& e : run.trace)
        if (e["fn"] == fn) out.push_back(e);
    return out;
}

// The keys of the writes, in order.
std::vector<std::string> Writes(const SimRun& run)
{
    // Attempts count here, whether they succeeded or not: the failing rows below expect the same
    // six keys as the save that works.
    std::vector<std::string> keys;
    for (const json& e : Events(run, "WritePrivateProfileString")) keys.push_back(e["key"].get<std::string>());
    return keys;
}

const std::vector<std::string> kSixWrites = {"Fast", "Name", "Bouncing", "AutoReverse", "Left", "Right"};
const std::string kOldSettings = "; the user's own notes\n[Config]\nFast=1\n";

TEST(SettingsSave, AnOkWhoseWritesFailSaysSoOnceAndEndsWithStatus1)
{
    // Root passes ordinary permission checks, so the first row's reason depends on the user who
    // runs the test.
    const struct {
        Unwritable kind;
        const char* reason;
    } rows[] = {
        {Unwritable::ReadOnlyFolder, geteuid() == 0 ? "The disk is write-protected." : "Access is denied."},
        {Unwritable::FullDisk, "There is not enough space on the disk."},
        {Unwritable::ReadOnlyFile, "Access is denied."},
        {Unwritable::FolderInPlace, "Access is denied."},
        {Unwritable::FifoInPlace, "Access is denied."},
        {Unwritable::LinkToMissingFolder, "The folder does not exist."},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + vistrane_test::UnwritableName(rows[i].kind));
        TempDir dir;
        UnwritableSettings u(dir, rows[i].kind, kOldSettings);
        // A state that cannot be set up here gives a reason to skip; only that row is left out,
        // and the loop goes on.
        if (!u.skip().empty()) {
            std::printf("row %zu (%s) skipped: %s\n", i, vistrane_test::UnwritableName(rows[i].kind), u.skip().c_str());
            continue;
        }
        // Taken before the run: a save that put a regular file in place of the fifo or the link
        // would show in the type.
        mode_t type = u.Type();
        std::string before = u.Content();
        // OK in the dialog, then OK in the message box.
        SimRun run = Configure(dir, u.folder(), "click 1005\nok\nok\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Writes(run), kSixWrites);
        std::vector<json> boxes = Events(run, "MessageBox");
        // Guards boxes[0] below; when it fails it leaves the whole test, later rows included.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]["text"], "The settings could not be saved to " + u.file() + ": " + rows[i].reason);
        EXPECT_EQ(boxes[0]["caption"], "Vistrane");
        // 1 is IDOK, the answer the script's second "ok" gives.
        EXPECT_EQ(boxes[0]["result"], 1);
        EXPECT_EQ(u.Type(), type);
        EXPECT_EQ(u.Content(), before);
        EXPECT_EQ(ReadFile(dir.Path("stderr")), "");  // the script played as written
    }
}

TEST(SettingsSave, CancelOrAWriteThatWorksShowsNoMessage)
{
    TempDir dir;
    UnwritableSettings ro(dir, Unwritable::ReadOnlyFile, kOldSettings);
    // The folder cannot be saved to, yet the status is 0, because a cancelled dialog tries no
    // write.
    SimRun cancelled = Configure(dir, ro.folder(), "cancel\n");
    EXPECT_EQ(cancelled.status, 0);
    EXPECT_TRUE(Writes(cancelled).empty());
    EXPECT_TRUE(Events(cancelled, "MessageBox").empty());

    std::string windir = dir.Path("writable");
    std::filesystem::create_directories(windir);
    WriteFile(windir + "/vistrane.INI", kOldSettings);
    SimRun saved = Configure(dir, windir, "ok\n");
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(Writes(saved), kSixWrites);
    EXPECT_TRUE(Events(saved, "MessageBox").empty());
    // The note and Fast=1 keep their place, the two missing [Config] keys follow Fast, and the
    // missing sections go to the end.
    EXPECT_EQ(ReadFile(windir + "/vistrane.INI"),
              kOldSettings + "Bouncing=1\nAutoReverse=0\n[Film]\nName=\n[Network]\nLeft=\nRight=\n");
}

}  // namespace
