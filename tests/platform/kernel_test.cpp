// Memory blocks, module names, wsprintf, CFile and the settings name.
#include "platform/afx.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vistrane_test::TempDir;
using vistrane_test::WriteFile;

// Runs the platform layer's memory handles, path queries, text formatter and CFile through their
// public calls, checking return values as well as the buffers they fill. The memory tests take a
// handle through its whole life: allocate, lock, unlock, free. Path and formatter tests pass
// buffers that are too short, to pin down where output is cut and what is returned then. The file
// tests work on real files in a TempDir, and cover both a full read and the cause given for a
// failed open.
TEST(GlobalMemory, MovableBlockCountsLocks)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalFlags(h), 0u);
    char* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), static_cast<void*>(h)) << "a movable handle is not the address";
    EXPECT_EQ(GlobalLock(h), p) << "the block does not move while locked";
    // Two GlobalLock calls have succeeded, so the lock count that GlobalFlags reports is 2.
    EXPECT_EQ(GlobalFlags(h), 2u);
    memset(p, 1, 100);
    // GlobalUnlock returns whether the block is still locked: the count goes 2 to 1 (true), 1 to 0
    // (false), then stays at 0.
    EXPECT_TRUE(GlobalUnlock(h)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h)) << "the count does not go below 0";
    EXPECT_EQ(GlobalFlags(h), 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u) << "a freed handle is unknown";
    EXPECT_EQ(GlobalLock(h), nullptr);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), h) << "freeing twice fails";
}

TEST(GlobalMemory, FixedBlockIsItsOwnAddress)
{
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), static_cast<void*>(h));
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ZeroSizedMovableBlockHasSizeZeroAndNoAddress)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    // Null here does not mean a bad handle: the handle is valid and must still be freed.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ZeroInitClearsAndDebugBuildsFillFreshBlocks)
{
    // GHND is movable plus zero-filled, so the bytes are reached through GlobalLock.
    HGLOBAL z = GlobalAlloc(GHND, 64);
    auto* p = static_cast<unsigned char*>(GlobalLock(z));
    for (int i = 0; i < 64; i++) ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(z);
    GlobalFree(z);
#ifndef NDEBUG
    // Without the zero flag, a build without NDEBUG fills the block with 0xCD, so code that relies
    // on fresh memory being zero shows up.
    HGLOBAL f = GlobalAlloc(GMEM_MOVEABLE, 64);
    auto* q = static_cast<unsigned char*>(GlobalLock(f));
    for (int i = 0; i < 64; i++) ASSERT_EQ(q[i], 0xCD) << i;
    GlobalUnlock(f);
    GlobalFree(f);
#endif
}

TEST(LocalMemory, FixedBlock)
{
    HLOCAL h = LocalAlloc(LMEM_FIXED, 24);
    ASSERT_NE(h, nullptr);
    memset(LocalPtr<char>(h), 7, 24);
    EXPECT_EQ(LocalFree(h), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(Module, FileNameIsTheRunningExecutableAndIsCut)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(path[0], '/');
    struct stat st;
    EXPECT_EQ(stat(path, &st), 0);
    char small[5];
    // Five bytes hold four characters and the terminator; the result counts only the characters.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 4u);
    EXPECT_EQ(std::string(small), std::string(path, 4));
}

TEST(Module, WindowsDirectoryFollowsTheEnvironment)
{
    char dir[MAX_PATH];
    setenv("VISTRANE_WINDIR", "/some/where/", 1);
    EXPECT_EQ(GetWindowsDirectory(dir, sizeof dir), strlen("/some/where"));
    EXPECT_STREQ(dir, "/some/where");
    // Each variable is removed before the next is tried. VISTRANE_WINDIR is used as it stands,
    // less a trailing slash, while the other two get a subfolder appended.
    unsetenv("VISTRANE_WINDIR");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    GetWindowsDirectory(dir, sizeof dir);
    EXPECT_STREQ(dir, "/xdg/vistrane");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    GetWindowsDirectory(dir, sizeof dir);
    EXPECT_STREQ(dir, "/home/someone/.config/vistrane");
    char tiny[4];
    // When the buffer is too small the result is the size needed with the terminator, 30 + 1 = 31;
    // on success it is the length without it.
    EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), strlen("/home/someone/.config/vistrane") + 1);
}

TEST(Module, FileTitle)
{
    char t[16];
    EXPECT_EQ(GetFileTitle("/usr/bin/vistrane", t, sizeof t), 0);
    EXPECT_STREQ(t, "vistrane");
    EXPECT_EQ(GetFileTitle("VISTRANE.SCR", t, sizeof t), 0);
    EXPECT_STREQ(t, "VISTRANE.SCR");
    // The name has 21 characters, so 22 is the size needed with its terminator. Zero means
    // success, and a negative result means the path holds no file name.
    EXPECT_EQ(GetFileTitle("/a/averyveryverylongname", t, sizeof t), 22);
    EXPECT_LT(GetFileTitle("/a/", t, sizeof t), 0);
    EXPECT_LT(GetFileTitle("", t, sizeof t), 0);
}

TEST(SettingsName, FromTheExecutablesPath)
{
    // An .exe or .scr ending is replaced in either case, other endings are kept, and dots in
    // folder names do not count.
    struct Row {
        const char* module;
        const char* expected;
    } rows[] = {
        {"C:/WINDOWS/VISTRANE.SCR", "VISTRANE.INI"},
        {"/usr/bin/vistrane", "vistrane.INI"},
        {"/opt/v/vistrane-sim", "vistrane-sim.INI"},
        {"/x/saver.exe", "saver.INI"},
        {"/x/a.b.scr", "a.b.INI"},
        {"/x/name.tar.gz", "name.tar.gz.INI"},
        {"/x.y/abc", "abc.INI"},
        {"/a/.bin/vis", "vis.INI"},
        {"/a/b.c/d", "d.INI"},
    };
    for (const Row& r : rows) EXPECT_STREQ(AfxProfileNameFor(r.module), r.expected) << r.module;
}

TEST(Wsprintf, ConversionsAndNeverPastTheBuffer)
{
    // This must stay an array: wsprintf is given no size, yet stops at its end.
    char b[16];
    wsprintf(b, "%d", -32768);
    EXPECT_STREQ(b, "-32768");
    wsprintf(b, "%u|%x|%X", 42u, 255, 255);
    EXPECT_STREQ(b, "42|ff|FF");
    wsprintf(b, "%ld %lu", 70000L, 4000000000UL);
    EXPECT_STREQ(b, "70000 400000000");  // cut to 15 characters
    wsprintf(b, "[%5d][%-3d]", 12, 7);
    EXPECT_STREQ(b, "[   12][7  ]");
    wsprintf(b, "%04x%%%s", 10, "ab");
    EXPECT_STREQ(b, "000a%ab");
    char tiny[4];
    memset(tiny, 'Z', sizeof tiny);
    // The result counts the characters stored, not the 6 that the full text would need.
    EXPECT_EQ(wsprintf(tiny, "%s", "abcdef"), 3);
    EXPECT_STREQ(tiny, "abc");
    char guarded[24];
    memset(guarded, 'G', sizeof guarded);
    // The limit of 8 leaves room for "0123456" and a terminator at index 7, so index 8 must keep
    // its fill.
    EXPECT_EQ(wvsprintf(guarded, 8, "%s%s", {"0123456789", "x"}), 7);
    EXPECT_EQ(guarded[8], 'G');
    wsprintf(b, "%d %s", "wrong", 5);  // mismatched arguments print nothing for themselves
    EXPECT_STREQ(b, " ");
    wsprintf(b, "%d%d", 1);
    EXPECT_STREQ(b, "1");
}

TEST(CFileTest, ReadsAWholeFileOfMoreThan64K)
{
    TempDir dir;
    std::string path = dir.Path("big.bin");
    std::string content(200000, '\0');
    // Multiplying by 7 runs through all 256 byte values, so a read that stops at a zero or alters
    // line ends would be noticed.
    for (size_t i = 0; i < content.size(); i++) content[i] = static_cast<char>(i * 7);
    WriteFile(path, content);
    CFile f(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_EQ(f.GetLength(), 200000u);
    std::string got(200000, 'x');
    EXPECT_EQ(f.ReadHuge(got.data(), 200000), 200000u);
    EXPECT_EQ(got, content);
    EXPECT_EQ(f.ReadHuge(got.data(), 10), 0u) << "at the end";
}

TEST(CFileTest, WhatCannotBeOpenedThrowsWithItsCause)
{
    TempDir dir;
    struct Row {
        std::string path;
        int cause;
    } rows[] = {
        {dir.Path("missing.kfm"), CFileException::fileNotFound},
        {dir.path(), CFileException::invalidFile},
        {dir.Path("fifo"), CFileException::invalidFile},
        {"/dev/null", CFileException::invalidFile},
        {"", CFileException::fileNotFound},
    };
    // The fifo must exist before the loop, or its row would report fileNotFound. A plain blocking
    // open for reading would wait for a writer, so this row also shows that CFile does not hang.
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
    for (const Row& r : rows) {
        try {
            CFile f(r.path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
            ADD_FAILURE() << r.path << " opened";
        } catch (CFileException& e) {
            EXPECT_EQ(e.m_cause, r.cause) << r.path;
            EXPECT_STREQ(e.m_strFileName, r.path.c_str());
        }
    }
}

TEST(CFileTest, ShareDenyWriteFailsOnAFileHeldExclusively)
{
    TempDir dir;
    std::string path = dir.Path("held.kfm");
    WriteFile(path, "abc");
    // The exclusive share mode causes the conflict, not the access mode, and this object must stay
    // open until the second open has been tried.
    CFile writer(path.c_str(), CFile::modeRead | CFile::shareExclusive);
    CFileException error;
    CFile reader;
    // Unlike the constructor, Open reports failure by its result and fills in the exception object
    // passed to it.
    EXPECT_FALSE(reader.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
}

}  // namespace
