// Private profile files: what Windows users rely on when they read and edit
// INI files, checked as numbered rows.
#include "platform/win.h"
#include "platform/trace/trace.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vistrane_test::ReadFile;
using vistrane_test::TempDir;
using vistrane_test::WriteFile;

struct ReadRow {
    const char* content;  // nullptr: no file at all
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    const char* expected;
};

const ReadRow kReadRows[] = {
    /* 0 */ {nullptr, "Film", "Name", "", 260, ""},
    /* 1 */ {nullptr, "Film", "Name", "dflt", 260, "dflt"},
    /* 2 */ {"[Film]\nName=a.kfm\n", "Film", "Name", "", 260, "a.kfm"},
    /* 3 */ {"[fILm]\nnAME=a.kfm\n", "Film", "Name", "", 260, "a.kfm"},
    /* 4 */ {"  [ Film ]  \n  Name  =  a b  \n", "Film", "Name", "", 260, "a b"},
    /* 5 */ {"[Film]\nName=\"  quoted  \"\n", "Film", "Name", "", 260, "  quoted  "},
    /* 6 */ {"[Film]\nName=\"half\n", "Film", "Name", "", 260, "\"half"},
    /* 7 */ {"[Film]\n;Name=commented\n", "Film", "Name", "d", 260, "d"},
    /* 8 */ {"[Film]\n  ; Name=commented\nName=real\n", "Film", "Name", "", 260, "real"},
    /* 9 */ {"[Film]\nName=first\nName=second\n", "Film", "Name", "", 260, "first"},
    /* 10 */ {"[Film]\nName=first\n[Film]\nName=second\n", "Film", "Name", "", 260, "first"},
    /* 11 */ {"[Film]\nOther=1\n[Film]\nName=second\n", "Film", "Name", "d", 260, "d"},
    /* 12 */ {"[Film]\nName=no final newline", "Film", "Name", "", 260, "no final newline"},
    /* 13 */ {"[Film]\r\nName=crlf\r\n", "Film", "Name", "", 260, "crlf"},
    /* 14 */ {"[Film]\nName=\n", "Film", "Name", "d", 260, ""},
    /* 15 */ {"[Film]\nName=abcdef\n", "Film", "Name", "", 4, "abc"},
    /* 16 */ {"[Config]\nName=wrong section\n", "Film", "Name", "d", 260, "d"},
    /* 17 */ {"Name=before any section\n[Film]\n", "Film", "Name", "d", 260, "d"},
    /* 18 */ {"[Film]\nName only, no equals\n", "Film", "Name only, no equals", "d", 260, "d"},
    /* 19 */ {"\xEF\xBB\xBF[Film]\nName=bom\n", "Film", "Name", "", 260, "bom"},
    /* 20 */ {"[Film]\nName=a=b\n", "Film", "Name", "", 260, "a=b"},
    /* 21 */ {nullptr, "Film", "Name", "trailing   ", 260, "trailing"},
};

TEST(Profile, ReadRows)
{
    for (size_t i = 0; i < std::size(kReadRows); i++) {
        const ReadRow& r = kReadRows[i];
        TempDir dir;
        std::string file = dir.Path("t.INI");
        if (r.content) WriteFile(file, r.content);
        char buffer[300];
        memset(buffer, 0x5A, sizeof buffer);
        DWORD n = GetPrivateProfileString(r.section, r.key, r.def, buffer, r.size, file.c_str());
        EXPECT_STREQ(buffer, r.expected) << "row " << i;
        EXPECT_EQ(n, strlen(r.expected)) << "row " << i;
        EXPECT_EQ(static_cast<unsigned char>(buffer[r.size]), 0x5A) << "row " << i << ": wrote past the buffer";
    }
}

TEST(Profile, LongValueIsCutToBufferSizeLessOne)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[Film]\nName=" + std::string(300, 'x') + "\n");
    char buffer[261];
    buffer[260] = 'Z';
    EXPECT_EQ(GetPrivateProfileString("Film", "Name", "", buffer, 260, file.c_str()), 259u);
    EXPECT_EQ(std::string(buffer), std::string(259, 'x'));
    EXPECT_EQ(buffer[260], 'Z');
}

struct IntRow {
    const char* content;
    int def;
    UINT expected;
};

const IntRow kIntRows[] = {
    /* 0 */ {nullptr, 7, 7},
    /* 1 */ {"[C]\nK=12\n", 7, 12},
    /* 2 */ {"[C]\nK=\n", 7, 7},
    /* 3 */ {"[C]\nK=abc\n", 7, 0},
    /* 4 */ {"[C]\nK=-3\n", 7, static_cast<UINT>(-3)},
    /* 5 */ {"[C]\nK=12abc\n", 7, 12},
    /* 6 */ {"[C]\nK= 42 \n", 7, 42},
    /* 7 */ {"[C]\nK=\"5\"\n", 7, 5},
    /* 8 */ {"[C]\nK=0x10\n", 7, 0},
    /* 9 */ {"[C]\nK=+9\n", 7, 9},
    /* 10 */ {"[C]\nOther=1\n", -1, static_cast<UINT>(-1)},
    /* 11 */ {"[C]\nK=-\n", 7, 0},
};

TEST(Profile, IntRows)
{
    for (size_t i = 0; i < std::size(kIntRows); i++) {
        const IntRow& r = kIntRows[i];
        TempDir dir;
        std::string file = dir.Path("t.INI");
        if (r.content) WriteFile(file, r.content);
        EXPECT_EQ(GetPrivateProfileInt("C", "K", r.def, file.c_str()), r.expected) << "row " << i;
    }
}

struct WriteRow {
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

const WriteRow kWriteRows[] = {
    /* 0 new file */ {nullptr, "Film", "Name", "a.kfm", "[Film]\nName=a.kfm\n"},
    /* 1 in place */ {"[Film]\nName=old\n", "Film", "Name", "new", "[Film]\nName=new\n"},
    /* 2 keeps spelling and blanks */ {"; c\n[fiLM]\n  nAme = old\n", "Film", "Name", "new", "; c\n[fiLM]\n  nAme = new\n"},
    /* 3 new key at end of section */
    {"[Film]\nName=a\n\n[Config]\nFast=1\n", "Film", "Other", "x", "[Film]\nName=a\nOther=x\n\n[Config]\nFast=1\n"},
    /* 4 new section at the end */ {"[Film]\nName=a\n", "Config", "Fast", "1", "[Film]\nName=a\n\n[Config]\nFast=1\n"},
    /* 5 no final newline, new key */ {"[Film]\nName=a", "Film", "K", "v", "[Film]\nName=a\nK=v\n"},
    /* 6 no final newline, new section */ {"[Film]\nName=a", "C", "K", "v", "[Film]\nName=a\n\n[C]\nK=v\n"},
    /* 7 CR-LF kept */ {"[Film]\r\nName=a\r\n", "Film", "Name", "b", "[Film]\r\nName=b\r\n"},
    /* 8 CR-LF for new lines */ {"[Film]\r\nName=a\r\n", "Config", "Fast", "1", "[Film]\r\nName=a\r\n\r\n[Config]\r\nFast=1\r\n"},
    /* 9 empty value */ {"[Film]\nName=a\n", "Film", "Name", "", "[Film]\nName=\n"},
    /* 10 first duplicate */ {"[F]\nK=1\nK=2\n[F]\nK=3\n", "F", "K", "9", "[F]\nK=9\nK=2\n[F]\nK=3\n"},
    /* 11 comments and unknown keep */
    {";top\n[Unknown]\nX=y ; not a comment\n[Film]\n; about Name\nName=a\n", "Film", "Name", "b",
     ";top\n[Unknown]\nX=y ; not a comment\n[Film]\n; about Name\nName=b\n"},
    /* 12 NULL value removes the key */ {"[F]\nA=1\nB=2\n", "F", "A", nullptr, "[F]\nB=2\n"},
    /* 13 NULL key removes the section */ {"[F]\nA=1\n[G]\nB=2\n", "F", nullptr, nullptr, "[G]\nB=2\n"},
    /* 14 newline in a value is refused */ {"[F]\nA=1\n", "F", "A", "x\n[Evil]\nY=1", "[F]\nA=1\n"},
    /* 15 '=' in a key is refused */ {"[F]\nA=1\n", "F", "A=B", "1", "[F]\nA=1\n"},
    /* 16 blank lines at section end */ {"[F]\nA=1\n\n\n[G]\n", "F", "B", "2", "[F]\nA=1\nB=2\n\n\n[G]\n"},
    /* 17 empty section */ {"[F]\n[G]\n", "F", "B", "2", "[F]\nB=2\n[G]\n"},
};

TEST(Profile, WriteRows)
{
    for (size_t i = 0; i < std::size(kWriteRows); i++) {
        const WriteRow& r = kWriteRows[i];
        TempDir dir;
        std::string file = dir.Path("t.INI");
        if (r.before) WriteFile(file, r.before);
        WritePrivateProfileString(r.section, r.key, r.value, file.c_str());
        EXPECT_EQ(ReadFile(file), r.after) << "row " << i;
    }
}

TEST(Profile, EmptyValueReadsBackEmptyAndKeyStays)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    ASSERT_TRUE(WritePrivateProfileString("Film", "Name", "", file.c_str()));
    char buffer[20] = "junk";
    GetPrivateProfileString("Film", "Name", "default", buffer, sizeof buffer, file.c_str());
    EXPECT_STREQ(buffer, "");
}

TEST(Profile, BareNameLivesInTheWindowsDirectoryWhichIsCreated)
{
    TempDir dir;
    std::string windir = dir.Path("deeper/still");
    setenv("VISTRANE_WINDIR", windir.c_str(), 1);
    EXPECT_TRUE(WritePrivateProfileString("Config", "Fast", "1", "vistrane.INI"));
    EXPECT_EQ(ReadFile(windir + "/vistrane.INI"), "[Config]\nFast=1\n");
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 0, "vistrane.INI"), 1u);
    unsetenv("VISTRANE_WINDIR");
}

TEST(Profile, WriteKeepsModeAndLeavesNoTemporaryFile)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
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
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), "[F]\nA=2\n");
}

TEST(Profile, UnwritableFolderFailsAndKeepsTheFile)
{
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
    chmod(sub.c_str(), 0555);
    EXPECT_FALSE(WritePrivateProfileString("F", "A", "2", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[F]\nA=1\n");
    chmod(sub.c_str(), 0755);
}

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
    SetProfileOverride("config", "FAST", "1");
    SetProfileOverride("Config", "AutoReverse", "1");  // not in the file
    SetProfileOverride("Config", "Fast", "2");          // a second override replaces the first

    struct Row {
        const char* section;
        const char* key;
        const char* expected;
    };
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
        if (i <= 3) {
            EXPECT_STREQ(buffer, rows[i].expected) << "row " << i << ", a missing file";
        }
    }
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 0, file.c_str()), 2u);
    EXPECT_EQ(GetPrivateProfileInt("Config", "AutoReverse", 0, file.c_str()), 1u);
    EXPECT_EQ(ReadFile(file), content);

    ASSERT_TRUE(WritePrivateProfileString("Config", "Fast", "5", file.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 0, file.c_str()), 2u);
    EXPECT_NE(ReadFile(file).find("Fast=5"), std::string::npos);

    ClearProfileOverrides();
    EXPECT_EQ(GetPrivateProfileInt("Config", "Fast", 0, file.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileInt("Config", "AutoReverse", 7, file.c_str()), 7u);
}

TEST(Profile, TraceShowsEachCall)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    std::vector<std::string> lines;
    trace::SetSink([&](const std::string& l) { lines.push_back(l); });
    trace::SetChannels(trace::Profile);
    WritePrivateProfileString("Film", "Name", "a.kfm", file.c_str());
    char buffer[16];
    GetPrivateProfileString("Film", "Name", "", buffer, sizeof buffer, file.c_str());
    GetPrivateProfileInt("Config", "Fast", 3, file.c_str());
    trace::SetChannels(0);
    trace::SetSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    std::string f;
    trace::AppendJsonString(f, file);
    EXPECT_NE(lines[0].find("\"fn\":\"WritePrivateProfileString\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"section\":\"Film\",\"key\":\"Name\",\"value\":\"a.kfm\",\"file\":" + f), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"section\":\"Film\",\"key\":\"Name\",\"default\":\"\",\"value\":\"a.kfm\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"fn\":\"GetPrivateProfileInt\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"default\":3,\"value\":3"), std::string::npos) << lines[2];
}

}  // namespace
