// The film tool end to end: the real kfm executable on films made by the
// writer, its JSON, its exported BMP and PNG files, its errors.
#include "film/film_writer.h"
#include "tests/film/film_support.h"
#include "tests/film/kfm_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using film_writer::FilmDesc;
using vistrane_test::ReadFile;

using kfm_test::KfmTool;
using kfm_test::Ran;

// Runs kfm's info, export and check commands on films built from a FilmDesc, and compares what
// they print or write with values worked out from that same description. Output is compared as
// parsed JSON, as whole BMP files built by ExpectedBmp, or as samples read by ReadPng. Films that
// cannot be used must give status 1 and one exact line, and wrong arguments status 2, with no
// export folder left behind. For sizes and memory limits that are hard to arrange, Sparse makes a
// huge file cheaply and RunLimited starts kfm under a limit that the test process does not share.
TEST_F(KfmTool, InfoJsonDescribesTheFilm)
{
    FilmDesc d = film_test::RandomFilm(4, 10, 3, 2, 21);
    // The two directions are scaled differently so that a mix-up of x and y shows. The display
    // size is half the stored one: 20 gives 10, the source width itself, and 12 gives 6, twice the
    // source height of 3.
    d.horizontalScale = 1;
    d.width = 20;
    d.verticalScale = 2;
    d.height = 12;
    d.pingPong = true;
    d.colorIndex1 = 2;
    d.colorIndex2 = 15;
    // Comes out as a period of 125 ms, an eighth of a second.
    d.rate = film_writer::FilmRate{1, 8, 0};
    std::vector<uint8_t> image = film_writer::WriteFilm(d);
    Ran r = Run({"info", "--json", Film("a.kfm", image)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The ordered kind keeps keys as they stand in the text; the plain json type would sort them,
    // and the checks of key order below would mean nothing.
    auto j = nlohmann::ordered_json::parse(r.out);

    std::vector<std::string> top;
    for (auto it = j.begin(); it != j.end(); ++it) top.push_back(it.key());
    EXPECT_EQ(top, (std::vector<std::string>{"info", "shiftX", "shiftY", "frames", "colors", "palette"}));
    std::vector<std::string> fields;
    for (auto it = j["info"].begin(); it != j["info"].end(); ++it) fields.push_back(it.key());
    EXPECT_EQ(fields, (std::vector<std::string>{"cxDisplay", "cyDisplay", "cxSource", "cySource", "nBitsPerPixel",
                                                "dwColor1", "dwColor2", "nFrames", "nPeriod", "bPingPong",
                                                "bSecondFlag"}));
    const auto& c = d.colors;
    // The index is in the low byte, then red, green and blue: index 2 with red 0x10, green 0x20
    // and blue 0x30 gives 0x30201002. Blue is made unsigned first because shifting it by 24 could
    // overflow an int.
    auto colour = [&](int i) { return uint32_t(i) | c[i].red << 8 | c[i].green << 16 | uint32_t(c[i].blue) << 24; };
    EXPECT_EQ(j["info"], (nlohmann::ordered_json{{"cxDisplay", 10}, {"cyDisplay", 6}, {"cxSource", 10}, {"cySource", 3},
                                                  {"nBitsPerPixel", 4}, {"dwColor1", colour(2)}, {"dwColor2", colour(15)},
                                                  {"nFrames", 2}, {"nPeriod", 125}, {"bPingPong", 1}, {"bSecondFlag", 0}}));
    EXPECT_EQ(j["shiftX"], 1);
    EXPECT_EQ(j["shiftY"], 2);
    // The records follow each other without a gap, starting at byte 40. If the first takes 100
    // bytes, the second is at 140.
    size_t first = film_writer::FrameRecord(d.frames[0]).size(), second = film_writer::FrameRecord(d.frames[1]).size();
    EXPECT_EQ(j["frames"], (nlohmann::json{{{"offset", 40}, {"size", first}}, {{"offset", 40 + first}, {"size", second}}}));
    ASSERT_EQ(j["colors"].size(), 16u);
    ASSERT_EQ(j["palette"].size(), 16u);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(j["colors"][i], (nlohmann::json{c[i].red, c[i].green, c[i].blue})) << i;
        // The palette lists the same colours backwards: colour 0 is palette entry 15.
        EXPECT_EQ(j["palette"][15 - i], j["colors"][i]) << i;
    }
}

TEST_F(KfmTool, InfoTextForPeople)
{
    FilmDesc d = film_test::RandomFilm(8, 6, 5, 3, 22);
    // This form of the rate gives 80 ms, where {1, 8, 0} in the test above gives 125.
    d.rate = film_writer::FilmRate{0, 8, 0};
    Ran r = Run({"info", Film("b.kfm", film_writer::WriteFilm(d))});
    ASSERT_EQ(r.status, 0) << r.err;
    // Looks for fragments, so the layout around them may change without breaking the test.
    for (const char* want : {"6 x 5 pixels, drawn at 6 x 5", "8 bits per pixel", "3, 80 ms each, in a loop",
                             "nPeriod 80", "first frame at 40", "colours   256"})
        EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
}

// The expected .bmp of a frame: file header, bitmap header, the colour
// slots, and the rows bottom-up with their padding cleared.
std::string ExpectedBmp(const std::vector<uint8_t>& pixels, int cx, int cy, int depth,
                        const std::vector<film_writer::FilmColor>& colors)
{
    // Rows are padded to a multiple of 4 bytes: 9 pixels of 4 bits are 36 bits, rounded up to 64,
    // or 8 bytes; 13 pixels of 1 bit take 4 bytes.
    int stride = ((depth * cx + 31) & ~31) / 8;
    std::vector<uint8_t> b;
    // BMP numbers have their low byte first; u32 writes its low half and then its high half
    // through u16.
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); };
    // At 4 bits there are 16 colour slots of 4 bytes, so the pixels start at 14 + 40 + 64 = 118. A
    // 9 x 4 frame adds 8 * 4 = 32 bytes, for a file of 150.
    uint32_t slots = 1u << depth, offBits = 14 + 40 + 4 * slots, image = uint32_t(stride) * cy;
    // The signature's low byte comes first, so the file begins with the letters BM.
    u16(0x4D42); u32(offBits + image); u16(0); u16(0); u32(offBits);
    // A positive height means that the rows are stored from the bottom up, which the loop over y
    // below follows.
    u32(40); u32(uint32_t(cx)); u32(uint32_t(cy)); u16(1); u16(uint16_t(depth)); u32(0); u32(image);
    u32(0); u32(0); u32(0); u32(0);
    for (uint32_t i = 0; i < slots; i++) {
        // A BMP colour slot is blue, green, red and a zero byte, the reverse of the film's field
        // order.
        b.push_back(colors[i].blue);
        b.push_back(colors[i].green);
        b.push_back(colors[i].red);
        b.push_back(0);
    }
    for (int y = cy - 1; y >= 0; y--) {
        std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
        for (int x = 0; x < cx; x++) {
            int bit = x * depth;
            // The leftmost pixel takes the highest bits of its byte: at depth 4, pixel 0 is
            // shifted by 4 and pixel 1 by 0. The row starts as zeros, so the bits after the last
            // pixel stay clear.
            row[bit / 8] = uint8_t(row[bit / 8] | pixels[static_cast<size_t>(y) * cx + x] << (8 - depth - bit % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return std::string(b.begin(), b.end());
}

TEST_F(KfmTool, ExportWritesEachFrameBitmapAsItIsInMemory)
{
    // None of these widths fills its padded row, so every depth also tests the padding: 36 of 64
    // bits, 13 of 32, and 24 of 32.
    struct Row {
        int depth, cx, cy;
    } rows[] = {{4, 9, 4}, {1, 13, 3}, {8, 3, 2}};
    for (const Row& r : rows) {
        std::vector<std::vector<uint8_t>> pixels;
        FilmDesc d = film_test::RandomFilm(r.depth, r.cx, r.cy, 3, 23u + r.depth, &pixels);
        std::string out = dir.Path("bmp" + std::to_string(r.depth));
        Ran ran = Run({"export", Film("c.kfm", film_writer::WriteFilm(d)), out});
        ASSERT_EQ(ran.status, 0) << ran.err;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out)) names.push_back(e.path().filename().string());
        // A directory is listed in no particular order. Comparing the whole sorted list also shows
        // that nothing else was written.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"frame-0000.bmp", "frame-0001.bmp", "frame-0002.bmp"}));
        for (int n = 0; n < 3; n++) {
            std::string file = ReadFile(out + "/frame-000" + std::to_string(n) + ".bmp");
            EXPECT_EQ(file, ExpectedBmp(pixels[n], r.cx, r.cy, r.depth, d.colors)) << r.depth << " frame " << n;
        }
    }
}

TEST_F(KfmTool, ExportARangeOfFrames)
{
    FilmDesc d = film_test::RandomFilm(8, 4, 4, 5, 24);
    std::string film = Film("d.kfm", film_writer::WriteFilm(d));
    // Frames count from 0 and both ends are included. The files keep their numbers in the film, so
    // 1-3 starts at frame-0001.
    ASSERT_EQ(Run({"export", film, dir.Path("r"), "--frames", "1-3"}).status, 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path("r"))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-0001.bmp", "frame-0002.bmp", "frame-0003.bmp"}));
    // A single number exports that one frame, here the last of the five.
    ASSERT_EQ(Run({"export", film, dir.Path("one"), "--frames", "4"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("one/frame-0004.bmp")));
}

using kfm_test::Png;
using kfm_test::ReadPng;

TEST_F(KfmTool, ExportPngIsTheFrameAtItsSourceSizeWithTheFilmsColours)
{
    struct Row {
        int depth, cx, cy;
    } rows[] = {{1, 13, 3}, {4, 9, 4}, {8, 5, 7}};
    for (const Row& r : rows) {
        std::vector<std::vector<uint8_t>> pixels;
        FilmDesc d = film_test::RandomFilm(r.depth, r.cx, r.cy, 2, 25u + r.depth, &pixels);
        d.verticalScale = 2;  // drawn twice as tall: the PNG keeps the source size
        // Twice the height on the screen, which is itself twice the source height.
        d.height = r.cy * 4;
        std::string out = dir.Path("png" + std::to_string(r.depth));
        Ran ran = Run({"export", Film("e.kfm", film_writer::WriteFilm(d)), out, "--format", "png"});
        ASSERT_EQ(ran.status, 0) << ran.err;
        for (int n = 0; n < 2; n++) {
            Png p = ReadPng(out + "/frame-000" + std::to_string(n) + ".png");
            EXPECT_EQ(p.width, r.cx);
            EXPECT_EQ(p.height, r.cy);
            EXPECT_EQ(p.depth, r.depth);
            EXPECT_EQ(p.colorType, PNG_COLOR_TYPE_PALETTE);
            // The palette must have an entry for every colour of the depth (2, 16 or 256), and the
            // size is checked before the loop indexes it.
            ASSERT_EQ(p.palette.size(), d.colors.size());
            for (size_t i = 0; i < d.colors.size(); i++) {
                EXPECT_EQ(p.palette[i].red, d.colors[i].red) << i;
                EXPECT_EQ(p.palette[i].green, d.colors[i].green) << i;
                EXPECT_EQ(p.palette[i].blue, d.colors[i].blue) << i;
            }
            // Compares pixel values rather than colours, so a PNG with reordered indices would
            // fail even if it looked the same.
            EXPECT_EQ(p.pixels, pixels[n]) << r.depth << " frame " << n;
        }
    }
}

TEST_F(KfmTool, FilmsThatCannotBeUsedGetOneLineAndStatus1)
{
    FilmDesc d = film_test::RandomFilm(4, 4, 4, 1, 26);
    auto chunks = film_writer::FilmChunks(d);
    // This relies on the colour chunk being the last one that FilmChunks returns.
    chunks.pop_back();  // no PALE
    std::string noColours = Film("nocolours.kfm", film_writer::JoinChunks(chunks));
    std::string empty = Film("empty.kfm", {});
    std::string missing = dir.Path("missing.kfm");
    FilmDesc bad = d;
    bad.depthExponent = bad.depthCorrection = 1;
    std::string twoBit = Film("twobit.kfm", film_writer::WriteFilm(bad));
    // Cut short: in the frames, where the "ACEF" chunk that comes first
    // runs past the end; and in the "PALE" chunk that comes last.
    std::vector<uint8_t> whole = film_writer::WriteFilm(d);
    // The chunk's length follows its four-letter name, low byte first, and counts the 8 bytes of
    // name and length too. That is why a file cut to 50 bytes is short by exactly acefLength - 50.
    uint32_t acefLength = uint32_t(whole[4]) | whole[5] << 8 | whole[6] << 16 | uint32_t(whole[7]) << 24;
    std::string cutInFrames = Film("cut1.kfm", {whole.begin(), whole.begin() + 50});
    std::string cutInColours = Film("cut2.kfm", {whole.begin(), whole.end() - 10});
    // The last chunk is 8 + 28 + 16 * 4 = 100 bytes long, the length given in the message. It
    // therefore starts 100 bytes before the end of the whole file, and cutting 10 bytes leaves it
    // 10 short.
    uint32_t paleAt = uint32_t(whole.size()) - (8 + 28 + 16 * 4);
    struct Row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"info", cutInFrames},
         "kfm: " + cutInFrames + ": not a film: no \"ACEF\" chunk (chunk \"ACEF\" at offset 0: length " +
             std::to_string(acefLength) + " runs " + std::to_string(acefLength - 50) +
             " bytes past the end of the file: the saver stops reading the file here)\n"},
        {{"export", cutInFrames, dir.Path("x")},
         "kfm: " + cutInFrames + ": not a film: no \"ACEF\" chunk (chunk \"ACEF\" at offset 0: length " +
             std::to_string(acefLength) + " runs " + std::to_string(acefLength - 50) +
             " bytes past the end of the file: the saver stops reading the file here)\n"},
        {{"info", cutInColours},
         "kfm: " + cutInColours + ": no \"PALE\" chunk (depth and colours) (chunk \"PALE\" at offset " +
             std::to_string(paleAt) + ": length 100 runs 10 bytes past the end of the file: the saver stops reading "
             "the file here)\n"},
        {{"info", noColours}, "kfm: " + noColours + ": no \"PALE\" chunk (depth and colours)\n"},
        {{"info", "--json", empty}, "kfm: " + empty + ": empty file\n"},
        {{"info", missing}, "kfm: " + missing + ": cannot open: No such file or directory\n"},
        {{"info", dir.path()}, "kfm: " + dir.path() + ": cannot open: Is a directory\n"},
        {{"export", twoBit, dir.Path("x")}, "kfm: " + twoBit + ": 2 bits per pixel; a film has 1, 4 or 8\n"},
    };
    // All of these are status 1, a film that cannot be used, as opposed to 2 for wrong arguments.
    // Standard output must stay empty, even with --json.
    for (const Row& r : rows) {
        Ran ran = Run(r.args);
        EXPECT_EQ(ran.status, 1) << r.args.back();
        EXPECT_EQ(ran.err, r.err);
        EXPECT_EQ(ran.out, "") << r.args.back();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x"))) << "nothing exported from a refused film";
}

// A sparse file of that size, which takes nothing on the disk.
void Sparse(const std::string& path, uint64_t size)
{
    // A fatal assertion just returns from the function it stands in, which must return void. If
    // one fails here the calling test goes on, with the failure recorded.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Growing a new file this way leaves a hole that reads as zeros.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);
}

#if !defined(__SANITIZE_ADDRESS__)
// kfm with its address space limited to this many bytes (ulimit -v).
Ran RunLimited(const std::vector<std::string>& args, uint64_t bytes, const vistrane_test::TempDir& dir)
{
    std::string out = dir.Path("stdout"), err = dir.Path("stderr");
    // The limit is set in the child and survives execv, so it holds for kfm and not for the test
    // process.
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Descriptors 1 and 2 also pass through execv, so kfm writes straight into the two files.
        dup2(o, 1);
        dup2(e, 2);
        struct rlimit limit = {bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        std::vector<std::string> all = {KFM_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of all, which must not grow after this.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(KFM_PATH, argv.data());
        // Reached only if execv fails. _exit leaves without running the exit handlers and flushing
        // the buffers that were copied from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal becomes 128 plus its number, as in a shell: an abort gives 134 and cannot
    // pass for the expected status 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(out), ReadFile(err)};
}
#endif

// A film file over 1 GiB is refused before it is read; memory that runs out
// (for the file's block, or for anything else) is said as such, with status
// 1, never an abort.
TEST_F(KfmTool, FilesOverTheBoundAndMemoryThatRunsOut)
{
    std::string huge = dir.Path("huge.kfm");
    // 4 GiB is 2^32, so a size cut down to 32 bits would come out as 0 and look like an empty
    // file. The message must give the full number.
    Sparse(huge, uint64_t(4) << 30);
    for (const char* command : {"info", "check", "export"}) {
        std::vector<std::string> args = {command, huge};
        // export also needs an output folder; without one it would end as a usage error before the
        // size mattered.
        if (std::string(command) == "export") args.push_back(dir.Path("x"));
        Ran ran = Run(args);
        EXPECT_EQ(ran.status, 1) << command;
        EXPECT_EQ(ran.err, "kfm: " + huge + ": 4294967296 bytes: a film file holds at most 1 GiB (1073741824 bytes)\n")
            << command;
    }

#if defined(__SANITIZE_ADDRESS__)
    // The size checks above have run by this point; just the limited runs are skipped.
    GTEST_SKIP() << "AddressSanitizer reserves more address space than a limit on it leaves";
#else
    // 256 MiB of zeros: under 128 MiB its block cannot be had; under about
    // 420 MiB the block can, and the copy that kfm makes of it cannot.
    std::string big = dir.Path("big.kfm");
    Sparse(big, uint64_t(256) << 20);
    // The message tells which step ran out: the file's own block names the file, the later copy
    // does not. The second limit works because 420 MiB holds one block of 256 MiB but not two.
    const struct {
        uint64_t limit;
        std::string err;
    } rows[] = {
        {uint64_t(128) << 20, "kfm: " + big + ": out of memory\n"},
        {uint64_t(420) << 20, "kfm: out of memory\n"},
    };
    for (const auto& r : rows) {
        Ran ran = RunLimited({"info", big}, r.limit, dir);
        EXPECT_EQ(ran.status, 1) << (r.limit >> 20) << " MiB";
        EXPECT_EQ(ran.err, r.err) << (r.limit >> 20) << " MiB";
    }
#endif
}

TEST_F(KfmTool, UsageErrorsGetStatus2)
{
    std::string film = Film("f.kfm", film_writer::WriteFilm(film_test::RandomFilm(1, 8, 2, 2, 27)));
    // In order: no command, an unknown one, no film, an unknown option, no output folder, an
    // unknown format, and a range that is not a number. Only the status and the presence of a
    // message are checked.
    std::vector<std::vector<std::string>> rows = {
        {},
        {"play", film},
        {"info"},
        {"info", film, "--colour"},
        {"export", film},
        {"export", film, dir.Path("g"), "--format", "gif"},
        {"export", film, dir.Path("g"), "--frames", "one"},
    };
    for (const auto& args : rows) {
        Ran ran = Run(args);
        // The arguments joined together, so that a failure says which row it was.
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(ran.status, 2) << shown;
        EXPECT_NE(ran.err, "") << shown;
    }
    // Our own words: a range the film does not have, and one given backwards.
    struct Range {
        // The film has two frames, 0 and 1. A reversed range is reported as such before it is
        // compared with the film: 9-3 lies outside it as well, yet gets the message about the
        // order.
        std::string frames, err;
    } ranges[] = {
        {"2-5", "kfm: --frames 2-5: the film has frames 0 to 1\n"},
        {"1-0", "kfm: --frames 1-0: the range is reversed: give the first frame first (0-1)\n"},
        {"9-3", "kfm: --frames 9-3: the range is reversed: give the first frame first (3-9)\n"},
    };
    for (const Range& r : ranges) {
        Ran ran = Run({"export", film, dir.Path("g"), "--frames", r.frames});
        EXPECT_EQ(ran.status, 2) << r.frames;
        EXPECT_EQ(ran.err, r.err);
    }
    // The arguments must be refused before the output folder is created.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("g")));
    EXPECT_EQ(Run({"--help"}).status, 0);
}

}  // namespace
