// Private profile writes under faults: files and folders that cannot be
// written, two processes writing one file at once, writers killed halfway,
// and the reasons GetLastError and FormatMessage give. On Windows a write
// that cannot be carried out returns FALSE and leaves the file as it was;
// a read-only file is not written by anyone.
#include "platform/win.h"
#include "platform/trace/trace.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unwritable_settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vistrane_test::ReadFile;
using vistrane_test::TempDir;
using vistrane_test::Unwritable;
using vistrane_test::UnwritableSettings;
using vistrane_test::WriteFile;

// Names in the folder that look like a writer's temporary files (".new-")
// or a rewrite's content kept beside the file (".redo-").
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string n = e.path().filename().string();
        if (n.find(".new-") != std::string::npos || n.find(".redo-") != std::string::npos) found.push_back(n);
    }
    return found;
}

// Runs body in a child process and gives its exit status (-1 when it did
// not exit).
template <typename Body>
int InChild(Body body)
{
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProfileFaults, UnwritableFilesAndFoldersFailWithTheReasonAndKeepTheFile)
{
    const struct {
        Unwritable kind;
        DWORD error;
    } rows[] = {
        {Unwritable::ReadOnlyFolder, geteuid() == 0 ? ERROR_WRITE_PROTECT : ERROR_ACCESS_DENIED},
        {Unwritable::FullDisk, ERROR_DISK_FULL},
        {Unwritable::ReadOnlyFile, ERROR_ACCESS_DENIED},
        {Unwritable::FolderInPlace, ERROR_ACCESS_DENIED},
        {Unwritable::FifoInPlace, ERROR_ACCESS_DENIED},
        {Unwritable::LinkToMissingFolder, ERROR_PATH_NOT_FOUND},
    };
    const std::string before = "; kept\n[Config]\nFast=0\n";
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + vistrane_test::UnwritableName(rows[i].kind));
        TempDir dir;
        UnwritableSettings u(dir, rows[i].kind, before);
        if (!u.skip().empty()) {
            std::printf("row %zu (%s) skipped: %s\n", i, vistrane_test::UnwritableName(rows[i].kind), u.skip().c_str());
            continue;
        }
        mode_t type = u.Type();
        std::string content = u.Content();
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString("Config", "Bouncing", "1", u.file().c_str()));
        EXPECT_EQ(GetLastError(), rows[i].error);
        EXPECT_EQ(u.Type(), type);
        EXPECT_EQ(u.Content(), content);
        EXPECT_TRUE(Temporaries(u.folder()).empty());
    }
}

TEST(ProfileFaults, ReadOnlyFileIsReadOnlyForEveryoneButAnUnchangedValueIsNoWrite)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
    chmod(file.c_str(), 0444);
    // Root may write any file; a read-only one it leaves alone all the same.
    EXPECT_FALSE(WritePrivateProfileString("F", "A", "2", file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(WritePrivateProfileString("F", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(ReadFile(file), "[F]\nA=1\n");
    // Writing the value it already has changes nothing, so nothing is refused.
    EXPECT_TRUE(WritePrivateProfileString("F", "A", "1", file.c_str()));
    chmod(file.c_str(), 0644);
    EXPECT_TRUE(WritePrivateProfileString("F", "A", "2", file.c_str()));
}

TEST(ProfileFaults, AFileThisUserMayNotWriteIsNotReplaced)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a file that belongs to another user";
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
    chmod(file.c_str(), 0644);
    // Another user, in a folder that user may write: renaming over the file
    // would succeed, but the file is not theirs to write.
    int status = InChild([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0) return 2;
        if (WritePrivateProfileString("F", "A", "2", file.c_str())) return 3;
        return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(file), "[F]\nA=1\n");
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Two writers race, each writing its own keys, round after round; each
// row says who the second writer is and what it may do with the folder.
// Every key written must be there after each round. Rounds whose writes
// fail are counted as failures too: nothing may be lost or refused.
TEST(ProfileFaults, TwoProcessesWritingDifferentKeysLoseNone)
{
    const struct {
        const char* what;
        bool asNobody;      // the second writer runs as nobody (needs root)
        mode_t folderMode;  // the settings folder's mode
    } rows[] = {
        /* 0 */ {"one user", false, 0755},
        // nobody may make files in the folder but not list it, so that the
        // two could not meet on a lock of the folder
        /* 1 */ {"root and nobody, who cannot read the folder", true, 0733},
    };
    const int kRounds = 200;
    const int kKeys = 3;
    for (size_t row = 0; row < std::size(rows); row++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + rows[row].what);
        if (rows[row].asNobody && geteuid() != 0) {
            std::printf("row %zu skipped: needs root, to run a writer as nobody\n", row);
            continue;
        }
        TempDir dir;
        std::string folder = dir.Path("settings");
        mkdir(folder.c_str(), 0755);
        chmod(folder.c_str(), rows[row].folderMode);
        std::string file = folder + "/t.INI";
        int lost = 0;
        for (int round = 0; round < kRounds && lost == 0; round++) {
            WriteFile(file, "[S]\nkeep=1\n");
            chmod(file.c_str(), 0666);
            int go[2];
            ASSERT_EQ(pipe(go), 0);
            pid_t writers[2];
            for (int w = 0; w < 2; w++) {
                writers[w] = fork();
                if (writers[w] == 0) {
                    char c;
                    close(go[1]);
                    if (w == 1 && rows[row].asNobody && (setgid(kNogroup) != 0 || setuid(kNobody) != 0)) _exit(3);
                    if (read(go[0], &c, 1) != 1) _exit(2);
                    for (int k = 0; k < kKeys; k++) {
                        std::string key = std::string(1, static_cast<char>('A' + w)) + std::to_string(k);
                        if (!WritePrivateProfileString("S", key.c_str(), "1", file.c_str())) _exit(1);
                    }
                    _exit(0);
                }
            }
            close(go[0]);
            ASSERT_EQ(write(go[1], "gg", 2), 2);
            close(go[1]);
            for (pid_t pid : writers) {
                int status = 0;
                waitpid(pid, &status, 0);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << "round " << round << ": a write failed (" << status << ")";
            }
            for (int w = 0; w < 2; w++)
                for (int k = 0; k < kKeys; k++) {
                    std::string key = std::string(1, static_cast<char>('A' + w)) + std::to_string(k);
                    if (GetPrivateProfileInt("S", key.c_str(), 0, file.c_str()) != 0) continue;
                    lost++;
                    ADD_FAILURE() << "round " << round << ": key " << key << " lost; the file:\n" << ReadFile(file);
                }
        }
        EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
    }
}

// Root saving another user's settings leaves them that user's, with their
// mode, so that the user's own next save works; a file with two names
// stays one file under both, growing or shrinking, and fails whole on a
// full disk.
TEST(ProfileFaults, AWriteKeepsOwnerGroupModeAndHardLinks)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
    ASSERT_EQ(chown(file.c_str(), kNobody, kNogroup), 0);
    chmod(file.c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("F", "A", "2", file.c_str()));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int status = InChild([&] {
        if (setgid(kNogroup) != 0 || setuid(kNobody) != 0) return 2;
        return WritePrivateProfileString("F", "B", "3", file.c_str()) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(file), "[F]\nA=2\nB=3\n");

    // Two names of one file.
    std::string other = dir.Path("other.INI");
    ASSERT_EQ(link(file.c_str(), other.c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const struct {
        const char* key;
        const char* value;  // nullptr removes
        const char* expected;
    } rows[] = {
        /* 0 longer */ {"Name", "a film with a long name.kfm", "[F]\nA=2\nB=3\nName=a film with a long name.kfm\n"},
        /* 1 shorter */ {"Name", nullptr, "[F]\nA=2\nB=3\n"},
        /* 2 same size */ {"A", "7", "[F]\nA=7\nB=3\n"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        const std::string& via = i % 2 ? other : file;
        ASSERT_TRUE(WritePrivateProfileString("F", rows[i].key, rows[i].value, via.c_str())) << "row " << i;
        EXPECT_EQ(ReadFile(file), rows[i].expected) << "row " << i;
        EXPECT_EQ(ReadFile(other), rows[i].expected) << "row " << i;
        ASSERT_EQ(stat(other.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, before.st_ino) << "row " << i;
        EXPECT_EQ(st.st_nlink, 2u) << "row " << i;
        EXPECT_EQ(st.st_uid, kNobody) << "row " << i;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << "row " << i;
    }
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"other.INI", "t.INI"}));

    // On a full disk a write fails before a byte changes, and leaves
    // nothing beside the file.
    TempDir full;
    UnwritableSettings u(full, Unwritable::FullDisk, "[F]\nA=1\n");
    ASSERT_EQ(u.skip(), "");
    std::string second = u.folder() + "/second.INI";
    ASSERT_EQ(link(u.file().c_str(), second.c_str()), 0);
    std::string longer(20000, 'x');
    for (const char* value : {longer.c_str(), "2"}) {
        EXPECT_FALSE(WritePrivateProfileString("F", "A", value, second.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        EXPECT_EQ(ReadFile(u.file()), "[F]\nA=1\n");
    }
    EXPECT_EQ(Temporaries(u.folder()), std::vector<std::string>{});
    std::remove((u.folder() + "/filler").c_str());
    EXPECT_TRUE(WritePrivateProfileString("F", "A", "2", second.c_str()));
    EXPECT_EQ(ReadFile(u.file()), "[F]\nA=2\n");
    ASSERT_EQ(stat(u.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
}

// Where the file system has no locks (flock fails with ENOLCK) a write
// goes on without one, and the trace says so; a lock that another process
// holds is then not waited for.
TEST(ProfileFaults, WithoutLocksAWriteGoesOnUnlockedAndTheTraceSaysSo)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
    int held = open(file.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::vector<std::string> lines;
    trace::SetSink([&](const std::string& l) { lines.push_back(l); });
    trace::SetChannels(trace::Profile);
    SetProfileLocksAvailable(FALSE);
    bool changed = WritePrivateProfileString("F", "A", "2", file.c_str());
    bool made = WritePrivateProfileString("G", "B", "3", dir.Path("new.INI").c_str());
    SetProfileLocksAvailable(TRUE);
    trace::SetChannels(0);
    trace::SetSink(nullptr);
    close(held);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(made);
    EXPECT_EQ(ReadFile(file), "[F]\nA=2\n");
    EXPECT_EQ(ReadFile(dir.Path("new.INI")), "[G]\nB=3\n");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"new.INI", "t.INI"}));
    int warned = 0;
    for (const auto& l : lines)
        if (l.find("\"warn\":\"the file system has no locks: written without one\"") != std::string::npos) warned++;
    EXPECT_EQ(warned, 2) << lines.size() << " lines, the first: " << (lines.empty() ? "" : lines[0]);
}

TEST(ProfileFaults, AWriteThatCannotHaveTheLockWithinTwoSecondsFails)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
    // Another writer holds the file's lock (a lock of another open file
    // description is refused in this process too).
    int held = open(file.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_FALSE(WritePrivateProfileString("F", "A", "2", file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadFile(file), "[F]\nA=1\n");
    // Reads take no lock.
    EXPECT_EQ(GetPrivateProfileInt("F", "A", 0, file.c_str()), 1u);
    close(held);
    EXPECT_TRUE(WritePrivateProfileString("F", "A", "2", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[F]\nA=2\n");
}

TEST(ProfileFaults, TheNextWriteRemovesTemporaryFilesThatNoWriterHolds)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
    const char* left = ".t.INI.new-AbC123";     // its writer was killed
    const char* held = ".t.INI.new-XyZ789";     // its writer is still at work
    const std::vector<std::string> kept = {
        ".other.INI.new-AbC123",  // another file's
        ".t.INI.new-short",       // not of the pattern
        "t.INI.backup",           // the user's own
    };
    WriteFile(dir.Path(left), "[F]\nA=0\n");
    WriteFile(dir.Path(held), "[F]\nA=0\n");
    for (const auto& k : kept) WriteFile(dir.Path(k), "x");
    int holder = open(dir.Path(held).c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    ASSERT_TRUE(WritePrivateProfileString("F", "A", "2", file.c_str()));
    std::vector<std::string> expected = kept;
    expected.push_back(held);
    expected.push_back("t.INI");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.List(), expected);
    close(holder);
}

// A settings file of about 1 MB, so that a write takes long enough to be
// killed halfway.
std::string LargeIni(const std::string& value)
{
    std::string s = "[S]\nK=" + value + "\n[Big]\n";
    for (int i = 0; i < 20000; i++) s += "key" + std::to_string(100000 + i) + "=" + std::string(40, 'x') + "\n";
    return s + "Last=end\n";
}

TEST(ProfileFaults, WritersKilledHalfwayLeaveNoTemporaryFileAndAWholeFile)
{
    const std::vector<std::string> values = {"one", "two", "six"};
    auto written = [&](const std::string& content) {
        for (const auto& v : values)
            if (content == LargeIni(v)) return true;
        return false;
    };
    std::mt19937 random(16);
    for (BOOL unnamed : {TRUE, FALSE}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary files" : "named temporary files");
        SetProfileUnnamedTemporaries(unnamed);
        TempDir dir;
        std::string file = dir.Path("t.INI");
        WriteFile(file, LargeIni("six"));
        int leftBeforeNextWrite = 0;
        // Where the file system has no unnamed files, writes name theirs.
        int probe = open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
        bool namedWhenWhole = unnamed && probe >= 0;
        if (probe >= 0) close(probe);
        if (unnamed && !namedWhenWhole) std::printf("%s has no unnamed temporary files\n", dir.path().c_str());
        for (int round = 0; round < 200; round++) {
            pid_t pid = fork();
            if (pid == 0) {
                for (int i = 0;; i++) WritePrivateProfileString("S", "K", values[i % 2].c_str(), file.c_str());
            }
            std::uniform_int_distribution<int> micros(0, 30000);
            usleep(static_cast<useconds_t>(micros(random)));
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            std::vector<std::string> left = Temporaries(dir.path());
            if (!left.empty()) leftBeforeNextWrite++;
            // An unnamed temporary file gets its name only once it is whole,
            // so one that a killed writer left is one of the files it wrote.
            for (const auto& t : left) {
                if (!namedWhenWhole) break;
                std::string content = ReadFile(dir.Path(t));
                ASSERT_TRUE(written(content)) << "round " << round << ": " << t << " was named before it was whole ("
                                              << content.size() << " bytes)";
            }
            // The next write, from another process, cleans up after it.
            ASSERT_TRUE(WritePrivateProfileString("S", "Next", "1", file.c_str()));
            ASSERT_TRUE(WritePrivateProfileString("S", "Next", nullptr, file.c_str()));
            ASSERT_EQ(Temporaries(dir.path()), std::vector<std::string>{}) << "round " << round;
            ASSERT_TRUE(written(ReadFile(file))) << "round " << round << ": the file is not one that a writer wrote";
        }
        std::printf("%s: temporary files left by a killed writer before the next write: %d of 200\n",
                    unnamed ? "unnamed" : "named", leftBeforeNextWrite);
    }
    SetProfileUnnamedTemporaries(TRUE);
}

// A file with two names is rewritten in place, which a kill can cut short
// halfway (a large file takes many pages to write): the new content waits
// whole beside it, and the next write through the same name puts it in, so
// that the file is always whole again once that write has run, under both
// names.
TEST(ProfileFaults, WritersKilledHalfwayThroughARewriteInPlaceLeaveAWholeFile)
{
    const std::vector<std::string> values = {"one", "a value much longer than one"};
    auto written = [&](const std::string& content) { return content == LargeIni(values[0]) || content == LargeIni(values[1]); };
    std::mt19937 random(29);
    TempDir dir;
    std::string file = dir.Path("t.INI");
    std::string other = dir.Path("other.INI");
    WriteFile(file, LargeIni(values[0]));
    ASSERT_EQ(link(file.c_str(), other.c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    int cut = 0;
    for (int round = 0; round < 200; round++) {
        pid_t pid = fork();
        if (pid == 0) {
            for (int i = 1;; i++) WritePrivateProfileString("S", "K", values[i % 2].c_str(), file.c_str());
        }
        std::uniform_int_distribution<int> micros(0, 30000);
        usleep(static_cast<useconds_t>(micros(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (!written(ReadFile(file))) cut++;
        for (const auto& t : dir.List()) {
            if (t.find(".redo-") != std::string::npos) {
                ASSERT_TRUE(written(ReadFile(dir.Path(t)))) << "round " << round << ": " << t << " is not whole";
            }
        }
        ASSERT_TRUE(WritePrivateProfileString("S", "Next", "1", file.c_str()));
        ASSERT_TRUE(WritePrivateProfileString("S", "Next", nullptr, file.c_str()));
        ASSERT_EQ(dir.List(), (std::vector<std::string>{"other.INI", "t.INI"})) << "round " << round;
        ASSERT_TRUE(written(ReadFile(file))) << "round " << round << ": the file is not one that a writer wrote";
        struct stat st;
        ASSERT_EQ(stat(other.c_str(), &st), 0);
        ASSERT_TRUE(st.st_ino == before.st_ino && st.st_nlink == 2) << "round " << round << ": the names were split";
    }
    std::printf("files cut short by a killed writer, whole again after the next write: %d of 200\n", cut);
}

TEST(ProfileFaults, FormatMessageGivesTheSystemsTexts)
{
    const struct {
        DWORD flags;
        DWORD id;
        DWORD size;
        const char* text;  // nullptr: fails
        DWORD error;       // GetLastError after a failure
    } rows[] = {
        /* 0 */ {FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, ERROR_ACCESS_DENIED, 64, "Access is denied.\r\n", 0},
        /* 1 */ {FORMAT_MESSAGE_FROM_SYSTEM, ERROR_DISK_FULL, 64, "There is not enough space on the disk.\r\n", 0},
        /* 2 */ {FORMAT_MESSAGE_FROM_SYSTEM, 99999, 64, nullptr, ERROR_MR_MID_NOT_FOUND},
        /* 3 */ {FORMAT_MESSAGE_FROM_SYSTEM, ERROR_ACCESS_DENIED, 19, nullptr, ERROR_INSUFFICIENT_BUFFER},
        /* 4 */ {FORMAT_MESSAGE_FROM_SYSTEM, ERROR_ACCESS_DENIED, 20, "Access is denied.\r\n", 0},
        /* 5 */ {0x00000400 /* FORMAT_MESSAGE_FROM_STRING */, ERROR_ACCESS_DENIED, 64, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        SetLastError(0);
        DWORD n = FormatMessage(rows[i].flags, nullptr, rows[i].id, 0, buffer, rows[i].size, nullptr);
        if (rows[i].text) {
            EXPECT_EQ(n, std::strlen(rows[i].text)) << "row " << i;
            EXPECT_STREQ(buffer, rows[i].text) << "row " << i;
        } else {
            EXPECT_EQ(n, 0u) << "row " << i;
            EXPECT_EQ(GetLastError(), rows[i].error) << "row " << i;
        }
    }
}

}  // namespace
