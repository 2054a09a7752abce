// Reading film files and walking their chunks.
#include "film/film_file.h"
#include "tests/film/film_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using film_test::GuardedBytes;
using film_writer::AppendChunk;
using film_writer::AppendU32;

std::vector<uint8_t> Payload(size_t n, uint8_t fill)
{
    return std::vector<uint8_t>(n, fill);
}

// Finds tag in image (placed before a guard page); the payload as an offset
// into the image, or -1.
struct Found {
    long offset;
    DWORD length;
};
Found Find(const std::vector<uint8_t>& image, const char* tag)
{
    GuardedBytes bytes(image);
    const BYTE* payload = reinterpret_cast<const BYTE*>(1);
    DWORD length = 77;
    if (!FindChunk(bytes.data(), bytes.size(), tag, &payload, &length)) {
        EXPECT_EQ(payload, reinterpret_cast<const BYTE*>(1)) << "outputs untouched";
        EXPECT_EQ(length, 77u) << "outputs untouched";
        return {-1, 0};
    }
    return {static_cast<long>(payload - bytes.data()), length};
}

// A raw chunk: tag, the length field as given, then the payload bytes.
void RawChunk(std::vector<uint8_t>& image, const char* tag, uint32_t length, size_t payloadBytes)
{
    image.insert(image.end(), tag, tag + 4);
    AppendU32(image, length);
    image.insert(image.end(), payloadBytes, 0xEE);
}

TEST(FindChunk, WalksChunksInAnyOrderAndTheirPadding)
{
    std::vector<uint8_t> image;
    AppendChunk(image, "ZZZZ", Payload(5, 1));   // length 13, 3 padding bytes: next chunk at 16
    AppendChunk(image, "PALE", Payload(8, 2));   // length 16, no padding: next chunk at 32
    AppendChunk(image, "RATE", Payload(12, 3));  // at 32
    AppendChunk(image, "ACEF", Payload(1, 4));   // at 52, length 9, 3 padding bytes
    AppendChunk(image, "RATE", Payload(4, 5));   // a second RATE at 64
    ASSERT_EQ(image.size(), 76u);

    struct Row {
        const char* tag;
        long offset;
        DWORD length;
    } rows[] = {
        {"ZZZZ", 8, 5},
        {"PALE", 24, 8},
        {"RATE", 40, 12},  // the first of the two
        {"ACEF", 60, 1},
        {"rate", -1, 0},   // tags are compared byte for byte
        {"ACE", -1, 0},
    };
    for (const Row& r : rows) {
        Found f = Find(image, r.tag);
        EXPECT_EQ(f.offset, r.offset) << r.tag;
        EXPECT_EQ(f.length, r.length) << r.tag;
    }
}

TEST(FindChunk, LastChunkNeedsNoPaddingAfterIt)
{
    std::vector<uint8_t> image;
    AppendChunk(image, "ZZZZ", Payload(4, 0));
    image.insert(image.end(), {'P', 'A', 'L', 'E', 13, 0, 0, 0, 1, 2, 3, 4, 5});  // 13 bytes, unpadded
    Found f = Find(image, "PALE");
    EXPECT_EQ(f.offset, 20);
    EXPECT_EQ(f.length, 5u);
    EXPECT_EQ(Find(image, "ACEF").offset, -1);
}

// A chunk that cannot be right ends the walk: neither it nor anything after
// it is found, while chunks before it still are.
TEST(FindChunk, BadChunkEndsTheWalk)
{
    struct Row {
        const char* what;
        uint32_t length;
        size_t payloadBytes;
    } rows[] = {
        {"length 0 (would not move on)", 0, 8},
        {"length 7", 7, 8},
        {"length past the image", 1000, 8},
        {"length near 4 GiB (would wrap)", 0xFFFFFFFDu, 8},
        {"header cut short", 8, 0},  // only 6 bytes of it remain, see below
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> image;
        AppendChunk(image, "RATE", Payload(4, 0));
        if (r.payloadBytes == 0) {
            image.insert(image.end(), {'B', 'A', 'D', '!', 8, 0});
        } else {
            RawChunk(image, "BAD!", r.length, r.payloadBytes);
            AppendChunk(image, "PALE", Payload(4, 0));
        }
        EXPECT_EQ(Find(image, "RATE").offset, 8) << r.what;
        EXPECT_EQ(Find(image, "BAD!").offset, -1) << r.what;
        EXPECT_EQ(Find(image, "PALE").offset, -1) << r.what;
    }
}

TEST(FindChunk, EmptyImageHasNoChunk)
{
    const BYTE* payload = nullptr;
    DWORD length = 0;
    EXPECT_FALSE(FindChunk(nullptr, 0, "ACEF", &payload, &length));
}

TEST(CopyChunk, CopiesThePayloadIntoAnUnlockedBlock)
{
    std::vector<uint8_t> image;
    AppendChunk(image, "RATE", {1, 2, 3});
    AppendChunk(image, "ACEF", {9, 8, 7, 6, 5});
    GuardedBytes bytes(image);
    HGLOBAL h = CopyChunk(bytes.data(), bytes.size(), "ACEF");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 5u);
    EXPECT_EQ(GlobalFlags(h), 0u) << "unlocked";
    auto* p = static_cast<const BYTE*>(GlobalLock(h));
    EXPECT_EQ(std::vector<uint8_t>(p, p + 5), (std::vector<uint8_t>{9, 8, 7, 6, 5}));
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_EQ(CopyChunk(bytes.data(), bytes.size(), "PALE"), nullptr);
}

TEST(ReadFilmFile, ReadsTheWholeFileIntoAnUnlockedBlock)
{
    vistrane_test::TempDir dir;
    std::string content(70000, '\0');
    for (size_t i = 0; i < content.size(); i++) content[i] = static_cast<char>(i * 7);
    vistrane_test::WriteFile(dir.Path("a.kfm"), content);
    HGLOBAL h = ReadFilmFile(dir.Path("a.kfm").c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), content.size());
    EXPECT_EQ(GlobalFlags(h), 0u);
    auto* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_EQ(std::string(p, content.size()), content);
    GlobalUnlock(h);
    GlobalFree(h);

    vistrane_test::WriteFile(dir.Path("empty.kfm"), "");
    HGLOBAL e = ReadFilmFile(dir.Path("empty.kfm").c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(GlobalSize(e), 0u);
    GlobalFree(e);
}

TEST(ReadFilmFile, FileThatCannotBeOpenedRaisesCFileException)
{
    vistrane_test::TempDir dir;
    try {
        ReadFilmFile(dir.Path("missing.kfm").c_str());
        ADD_FAILURE() << "no exception";
    } catch (CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
}

// A film file over 1 GiB is refused before it is read: an empty block, no
// film. Sparse files of that size take nothing on the disk.
TEST(ReadFilmFile, AFileLargerThanTheBoundIsNotRead)
{
    vistrane_test::TempDir dir;
    for (uint64_t size : {uint64_t(FILM_MAX_FILE_BYTES) + 1, uint64_t(4) << 30}) {
        std::string path = dir.Path("sparse.kfm");
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
        close(fd);
        film_test::TraceWatch watch(trace::File | trace::Mem);
        HGLOBAL h = ReadFilmFile(path.c_str());
        ASSERT_NE(h, nullptr) << size;
        EXPECT_EQ(GlobalSize(h), 0u) << size;
        GlobalFree(h);
        for (const auto& e : watch.Events()) {
            EXPECT_NE(e["fn"], "CFile::ReadHuge") << size;
            if (e["fn"] == "GlobalAlloc") {
                EXPECT_EQ(e["size"], 0) << size;
            }
        }
    }
}

// Files under /sys report a length of a page and deliver less: the block
// holds what they delivered, and no more.
TEST(ReadFilmFile, AFileThatDeliversLessThanItsLengthGivesWhatItDelivered)
{
    const char* path = "/sys/devices/system/cpu/online";
    struct stat st;
    if (stat(path, &st) != 0) GTEST_SKIP() << path << " is missing: no /sys here";
    std::string content = vistrane_test::ReadFile(path);
    ASSERT_LT(content.size(), static_cast<size_t>(st.st_size)) << "the file delivers all it reports";
    HGLOBAL h = ReadFilmFile(path);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GlobalSize(h), content.size());
    auto* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_EQ(std::string(p, content.size()), content);
    GlobalUnlock(h);
    GlobalFree(h);
}

}  // namespace
