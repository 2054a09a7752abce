// Private profile files: what Windows users rely on when they read and edit
// INI files, checked as numbered rows.
#include "platform/win.h"
#include "platform/trace/trace.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using vistrane_test::ReadFile;
using vistrane_test::TempDir;
using vistrane_test::WriteFile;

// A key with nothing after its '=' counts as present, so the read gives an empty string and not
// the default. The buffer starts as "junk" so that a read which left it untouched would fail the
// check too.
TEST(Profile, EmptyValueReadsBackEmptyAndKeyStays)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    ASSERT_TRUE(WritePrivateProfileString("Film", "Name", "", file.c_str()));
    char buffer[20] = "junk";
    GetPrivateProfileString("Film", "Name", "default", buffer, sizeof buffer, file.c_str());
    EXPECT_STREQ(buffer, "");
}

// A file name with no folder in it is looked up under VISTRANE_WINDIR, for reads as well as
// writes. Neither "deeper" nor "still" exists beforehand, so the write has to make both levels.
TEST(Profile, BareNameLivesInTheWindowsDirectoryWhichIsCreated)
{
    TempDir dir;
    std::string windir = dir.Path("deeper/still");
    setenv("VISTRANE_WINDIR", windir.c_str(), 1);
    EXPECT_TRUE(WritePrivateProfileString("Config", "Fast", "1", "vistrane.INI"));
    EXPECT_EQ(ReadFile(windir + "/vistrane.INI"), "[Config]\nFast=1\n");
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 0, "vistrane.INI"), 1u);
    // The environment belongs to the whole process, so the variable is taken away again before
    // other tests run.
    unsetenv("VISTRANE_WINDIR");
}

TEST(Profile, WriteKeepsModeAndLeavesNoTemporaryFile)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
    // chmod sets the bits exactly, whatever the umask. A write that put a new file in place of the
    // old one would have to carry 0640 over to it.
    chmod(file.c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("F", "A", "2", file.c_str()));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"t.INI"});
}

TEST(Profile, WriteFollowsASymbolicLink)
{
    TempDir dir;
    std::string target = dir.Path("real.INI");
    std::string link = dir.Path("link.INI");
    WriteFile(target, "[F]\nA=1\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("F", "A", "2", link.c_str()));
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. A write that replaced the link
    // with a regular file would fail here, and real.INI would still hold A=1.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), "[F]\nA=2\n");
}

// Every link on the way to the file stays a link, and the file at the end
// is written: made where it is missing, as Windows makes a missing file,
// but not in a folder that is missing.
TEST(Profile, WritesThroughSymbolicLinksKeepEveryLink)
{
    struct Row {
        // Links are made in this order. A leading '@' stands for the temporary folder, whose path
        // is known only at run time.
        std::vector<std::pair<const char*, const char*>> links;  // name in the folder, what it holds
        const char* before;   // the file at the end of the links; nullptr: none
        // In the failing rows this is a path that must not come into being.
        const char* target;   // where that file is, in the folder
        BOOL result;
        DWORD error;
    };
    // A relative link counts from the folder that holds it. In row 4, t.INI leads to sub/one.INI,
    // which holds "new.INI", so the file is made as sub/new.INI and not as new.INI beside t.INI.
    const Row rows[] = {
        /* 0 relative link */ {{{"t.INI", "real.INI"}}, "[F]\nA=1\n", "real.INI", TRUE, 0},
        /* 1 chain, relative from each link's folder */
        {{{"t.INI", "sub/one.INI"}, {"sub/one.INI", "../two.INI"}}, "[F]\nA=1\n", "two.INI", TRUE, 0},
        /* 2 leading nowhere */ {{{"t.INI", "real.INI"}}, nullptr, "real.INI", TRUE, 0},
        /* 3 nowhere, absolute */ {{{"t.INI", "@/sub/made.INI"}}, nullptr, "sub/made.INI", TRUE, 0},
        /* 4 a link to a link to nowhere */ {{{"t.INI", "sub/one.INI"}, {"sub/one.INI", "new.INI"}}, nullptr, "sub/new.INI", TRUE, 0},
        /* 5 into a missing folder */ {{{"t.INI", "gone/real.INI"}}, nullptr, "gone/real.INI", FALSE, ERROR_PATH_NOT_FOUND},
        /* 6 round in a circle */ {{{"t.INI", "u.INI"}, {"u.INI", "t.INI"}}, nullptr, "never.INI", FALSE, ERROR_WRITE_FAULT},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        TempDir dir;
        // This comes before the links because rows 1 and 4 put one inside "sub". The folder "gone"
        // is never made, which is what row 5 depends on.
        mkdir(dir.Path("sub").c_str(), 0755);
        for (const auto& [name, to] : r.links) {
            // For "@/sub/made.INI", to + 1 skips the '@' and leaves "/sub/made.INI" to follow the
            // folder's path. symlink stores the text as given, so a link may point at nothing.
            std::string t = to[0] == '@' ? dir.path() + (to + 1) : to;
            ASSERT_EQ(symlink(t.c_str(), dir.Path(name).c_str()), 0) << "row " << i;
        }
        if (r.before) WriteFile(dir.Path(r.target), r.before);
        // Rows that succeed expect 0, so an error left by an earlier row must not still be
        // standing.
        SetLastError(0);
        EXPECT_EQ(WritePrivateProfileString("F", "A", "2", dir.Path("t.INI").c_str()), r.result) << "row " << i;
        EXPECT_EQ(GetLastError(), r.error) << "row " << i;
        for (const auto& [name, to] : r.links) {
            struct stat st;
            EXPECT_TRUE(lstat(dir.Path(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "row " << i << ": " << name;
        }
        struct stat st;
        if (r.result) {
            EXPECT_EQ(ReadFile(dir.Path(r.target)), "[F]\nA=2\n") << "row " << i;
            EXPECT_EQ(GetPrivateProfileInt("F", "A", 0, dir.Path("t.INI").c_str()), 2u) << "row " << i;
        } else {
            // lstat is used so that even a link leading nowhere at this path would count as
            // something made.
            EXPECT_NE(lstat(dir.Path(r.target).c_str(), &st), 0) << "row " << i << ": " << r.target << " was made";
        }
        EXPECT_NE(stat(dir.Path("gone").c_str(), &st), 0) << "row " << i << ": a missing folder was made";
    }
}

// A write that changes nothing, or fails, leaves no file behind where there
// was none.
TEST(Profile, AWriteThatChangesNothingMakesNoFile)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    // A null value asks for the key's removal and, in the next call, a null key for the section's.
    // With no file there is nothing to remove, which counts as success.
    EXPECT_TRUE(WritePrivateProfileString("F", "A", nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("F", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

TEST(Profile, UnwritableFolderFailsAndKeepsTheFile)
{
    // Permission bits don't hold root back, so the read-only folder used further down would not
    // make the write fail.
    if (geteuid() == 0) {
        // root writes anywhere; a path under a regular file cannot be made by anyone.
        TempDir dir;
        std::string blocker = dir.Path("file");
        WriteFile(blocker, "x");
        std::string file = blocker + "/sub/t.INI";
        EXPECT_FALSE(WritePrivateProfileString("F", "A", "1", file.c_str()));
        EXPECT_EQ(ReadFile(blocker), "x");
        return;
    }
    TempDir dir;
    std::string sub = dir.Path("ro");
    mkdir(sub.c_str(), 0755);
    std::string file = sub + "/t.INI";
    WriteFile(file, "[F]\nA=1\n");
    // 0555 still lets t.INI be opened and read, but no entry can be added to the folder, removed
    // or renamed. The file's own mode is unchanged, so the refusal comes from the folder.
    chmod(sub.c_str(), 0555);
    EXPECT_FALSE(WritePrivateProfileString("F", "A", "2", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[F]\nA=1\n");
    // Without write permission on the folder, an ordinary user could not delete t.INI from it
    // afterwards.
    chmod(sub.c_str(), 0755);
}

// A folder under the file's name gives the default on a read, as a missing file does, but unlike a
// missing file it makes the write fail.
TEST(Profile, AFolderInPlaceOfTheFileReadsAsMissingAndIsNotReplaced)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    mkdir(file.c_str(), 0755);
    char buffer[16];
    GetPrivateProfileString("F", "A", "d", buffer, sizeof buffer, file.c_str());
    EXPECT_STREQ(buffer, "d");
    EXPECT_FALSE(WritePrivateProfileString("F", "A", "1", file.c_str()));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(Profile, ListsSectionsAndKeys)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[A]\nx=1\ny=2\n[B]\n");
    char buffer[32];
    // A null key lists the section's keys, and a null section, below, lists the sections. Each
    // name ends in a NUL that the result counts: "x", NUL, "y", NUL makes 4. The strings are built
    // with a length because a plain C string would stop after the first name.
    DWORD n = GetPrivateProfileString("A", nullptr, "", buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(std::string(buffer, n), std::string("x\0y\0", 4));
    n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(std::string(buffer, n), std::string("A\0B\0", 4));
}

// Overrides answer reads for their section and key in every file, whatever
// the file holds or lacks; other keys still come from the file, and writes
// go to the file without touching the overrides.
TEST(Profile, OverridesAnswerReadsAndLeaveTheFileAlone)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    const std::string content = "[Film]\nName=file.kfm\n[Config]\nFast=0\nBouncing=1\n";
    WriteFile(file, content);
    SetProfileOverride("Film", "Name", "/films/override.kfm");
    // Case doesn't matter in the names, so this and the later "Config", "Fast" are one override,
    // and "2" wins over "1".
    SetProfileOverride("config", "FAST", "1");
    SetProfileOverride("Config", "AutoReverse", "1");  // not in the file
    SetProfileOverride("Config", "Fast", "2");          // a second override replaces the first

    struct Row {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Row 2 shows that blanks around the section name are ignored as well. Row 4 has no override
    // and comes from the file; row 5 is in neither place and gets the default.
    const Row rows[] = {
        /* 0 */ {"Film", "Name", "/films/override.kfm"},
        /* 1 */ {"Config", "Fast", "2"},
        /* 2 */ {" CONFIG ", "fast", "2"},
        /* 3 */ {"Config", "AutoReverse", "1"},
        /* 4 */ {"Config", "Bouncing", "1"},
        /* 5 */ {"Network", "Left", "none"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        char buffer[260];
        GetPrivateProfileString(rows[i].section, rows[i].key, "none", buffer, sizeof buffer, file.c_str());
        EXPECT_STREQ(buffer, rows[i].expected) << "row " << i;
        GetPrivateProfileString(rows[i].section, rows[i].key, "none", buffer, sizeof buffer, dir.Path("missing.INI").c_str());
        // Only rows 0 to 3 have overrides, so only they can answer for a file that doesn't exist.
        if (i <= 3) {
            EXPECT_STREQ(buffer, rows[i].expected) << "row " << i << ", a missing file";
        }
    }
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 0, file.c_str()), 2u);
    EXPECT_EQ(GetPrivateProfileInt("Config", "AutoReverse", 0, file.c_str()), 1u);
    EXPECT_EQ(ReadFile(file), content);

    ASSERT_TRUE(WritePrivateProfileString("Config", "Fast", "5", file.c_str()));
    // The file now says 5, yet the read still gives the override's 2.
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 0, file.c_str()), 2u);
    EXPECT_NE(ReadFile(file).find("Fast=5"), std::string::npos);

    // Once the overrides are gone, the 5 written earlier shows through. AutoReverse falls back to
    // the default 7, since its override never reached the file.
    ClearProfileOverrides();
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 0, file.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileInt("Config", "AutoReverse", 7, file.c_str()), 7u);
}

TEST(Profile, TraceShowsEachCall)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it has to be removed before lines goes out of scope.
    trace::SetSink([&](const std::string& l) { lines.push_back(l); });
    trace::SetChannels(trace::Profile);
    WritePrivateProfileString("Film", "Name", "a.kfm", file.c_str());
    char buffer[16];
    GetPrivateProfileString("Film", "Name", "", buffer, sizeof buffer, file.c_str());
    GetPrivateProfileInt("Config", "Fast", 3, file.c_str());
    trace::SetChannels(0);
    trace::SetSink(nullptr);
    // The checks below index lines[0] to lines[2], so a wrong count must end the test here.
    ASSERT_EQ(lines.size(), 3u);
    std::string f;
    // The path goes through the trace's own JSON writer, so it compares equal even if it has
    // characters that need escaping.
    trace::AppendJsonString(f, file);
    EXPECT_NE(lines[0].find("\"fn\":\"WritePrivateProfileString\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"section\":\"Film\",\"key\":\"Name\",\"value\":\"a.kfm\",\"file\":" + f), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"section\":\"Film\",\"key\":\"Name\",\"default\":\"\",\"value\":\"a.kfm\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"fn\":\"GetPrivateProfileInt\""), std::string::npos);
    // The file has no Config section, so the value traced is the default, 3, and both are written
    // as bare numbers without quotes.
    EXPECT_NE(lines[2].find("\"default\":3,\"value\":3"), std::string::npos) << lines[2];
}

}  // namespace
