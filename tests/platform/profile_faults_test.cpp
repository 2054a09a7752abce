// Private profile writes under faults: files and folders that cannot be
// written, two processes writing one file at once, writers killed halfway,
// and the reasons GetLastError and FormatMessage give. On Windows a write
// that cannot be carried out returns FALSE and leaves the file as it was;
// a read-only file is not written by anyone.
#include "platform/win.h"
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

// Names in the folder that look like a writer's temporary files.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string n = e.path().filename().string();
        if (n.find(".new-") != std::string::npos) found.push_back(n);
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

TEST(ProfileFaults, TwoProcessesWritingDifferentKeysLoseNone)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    const int kRounds = 200;
    const int kKeys = 3;
    int lost = 0;
    for (int round = 0; round < kRounds && lost == 0; round++) {
        WriteFile(file, "[S]\nkeep=1\n");
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t writers[2];
        for (int w = 0; w < 2; w++) {
            writers[w] = fork();
            if (writers[w] == 0) {
                char c;
                close(go[1]);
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
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": a write failed";
        }
        for (int w = 0; w < 2; w++)
            for (int k = 0; k < kKeys; k++) {
                std::string key = std::string(1, static_cast<char>('A' + w)) + std::to_string(k);
                if (GetPrivateProfileInt("S", key.c_str(), 0, file.c_str()) != 0) continue;
                lost++;
                ADD_FAILURE() << "round " << round << ": key " << key << " lost; the file:\n" << ReadFile(file);
            }
    }
    EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{});
}

TEST(ProfileFaults, AWriteThatCannotHaveTheLockWithinTwoSecondsFails)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[F]\nA=1\n");
    // Another writer holds the folder's lock (a lock of another open file
    // is refused in this process too).
    int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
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
