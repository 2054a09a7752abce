// kfm check end to end: good films say only what the saver plays; each
// kind of damage or oddity gets its own line and the right status.
#include "film/film_writer.h"
#include "film/lzw_encode.h"
#include "tests/film/film_support.h"
#include "tests/film/kfm_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using film_writer::FilmChunk;
using film_writer::FilmDesc;
using film_writer::FilmRate;
using kfm_test::KfmTool;
using kfm_test::Ran;

using Bytes = std::vector<uint8_t>;

// A 4-bit film of two 5 x 4 frames (12 decoded bytes each), no rate.
FilmDesc Base() { return film_test::RandomFilm(4, 5, 4, 2, 61); }

// Damages a film at the level of its chunks: the film of d becomes a list of chunks, change edits
// that list in place, and the list is joined into an image again. This reaches tags, repeats and
// orders that a description has no field for. Base() has no rate, so its list starts with "ACEF"
// and ends with "PALE"; that is why c.pop_back() takes the colours away and begin() + 1 lands
// between the two.
Bytes WithChunks(const std::function<void(std::vector<FilmChunk>&)>& change, const FilmDesc& d = Base())
{
    std::vector<FilmChunk> chunks = film_writer::FilmChunks(d);
    change(chunks);
    return film_writer::JoinChunks(chunks);
}

// Changes the description before anything is written, for values that fit the format but that the
// saver treats oddly, such as a rate kind of 7 or a divisor of 0. The writer stores them as given,
// so it is left to kfm check to notice them.
Bytes WithDesc(const std::function<void(FilmDesc&)>& change)
{
    FilmDesc d = Base();
    change(d);
    return film_writer::WriteFilm(d);
}

// The film with these frame records in its "ACEF" chunk, and bytes after
// the terminating zero.
Bytes WithRecords(const std::vector<Bytes>& records, const Bytes& after = {}, bool terminated = true)
{
    // The header has to describe the same film that Frame() takes its records from. Both start
    // from Base(), whose seed is fixed, so the picture size and the 12 decoded bytes a frame
    // agree.
    FilmDesc d = Base();
    Bytes acef = film_writer::AcefPayload(d, records);
    // The payload ends in the terminating zero, a size field of 4 bytes. It has to go before the
    // extra bytes are added, or a record given in after would follow the terminator and not be
    // read as a record.
    if (!terminated) acef.resize(acef.size() - 4);
    acef.insert(acef.end(), after.begin(), after.end());
    std::vector<FilmChunk> chunks = film_writer::FilmChunks(d);
    // "ACEF" is the first chunk of the list. Only its payload is replaced, so JoinChunks still
    // works on a whole chunk and the damage stays inside it.
    chunks[0].payload = acef;
    return film_writer::JoinChunks(chunks);
}

// A record of 9-bit codes, the first of them skipped.
Bytes Codes(const std::vector<uint32_t>& codes)
{
    // A fixed width of 9 bits is right only for short streams, since codes grow to 10 bits later
    // on. It also makes bit positions easy to work out: in {256, 65, 300, 256} the codes start at
    // bits 0, 9, 18 and 27, so the undefined 300 is reported at bit 18.
    film_writer::LzwBitWriter w;
    for (uint32_t c : codes) w.Put(c, 9);
    return film_writer::RecordFromStream(w.Bytes());
}

// Base() is built anew on each call, but from the same seed, so Frame(0) and Frame(1) give the
// same records every time and fit the header that WithRecords writes.
Bytes Frame(int n) { return film_writer::FrameRecord(Base().frames[static_cast<size_t>(n)]); }

TEST_F(KfmTool, CheckOfAGoodFilmSaysOnlyWhatTheSaverPlays)
{
    Ran builtin = Run({"check", BUILTIN_FILM});
    EXPECT_EQ(builtin.status, 0) << builtin.out;
    EXPECT_EQ(builtin.out, "plays 6 frames of 96x64 at 125 ms, in a loop\n");
    for (int depth : {1, 4, 8}) {
        // Seven pixels at 1 or 4 bits do not fill whole bytes, so the three depths also cover rows
        // with unused bits at their end.
        FilmDesc d = film_test::RandomFilm(depth, 7, 3, 3, 62u + depth);
        d.pingPong = true;
        // The height is in film units: 12 shifted right by 2 gives the 3 pixel rows, and a shift
        // of 2 makes the saver draw them doubled, hence "drawn at 7x6". The width is left alone
        // and stays at 7.
        d.verticalScale = 2;
        d.height = 12;
        // Kind 2 is a fraction of a second: 1000 * 1 / 15 is 66.67 ms, which is cut to 66, not
        // rounded to 67.
        d.rate = FilmRate{2, 1, 15};
        Ran r = Run({"check", Film("good.kfm", film_writer::WriteFilm(d))});
        EXPECT_EQ(r.status, 0) << depth;
        EXPECT_EQ(r.out, "plays 3 frames of 7x3 (drawn at 7x6) at 66 ms, forwards then backwards\n") << depth;
        EXPECT_EQ(r.err, "");
    }
}

// Each row spoils one thing in an otherwise good film, so a status of 1 or an unexpected ending
// can be put down to that one thing. Warnings and errors give status 1, notes alone give 0. In the
// run of one colour each code stands for one byte more than the code before it, so 45451 bytes,
// which is 1 + 2 + ... + 301, take 301 codes.
TEST_F(KfmTool, CheckReportsEachProblemAndWhatTheSaverDoes)
{
    const std::string plays = "plays 2 frames of 5x4 at 125 ms, in a loop\n";
    struct Row {
        const char* what;
        Bytes image;
        int status;
        // Messages are cut where an offset would stand, because the offsets depend on how well the
        // random frames compress. Each piece is looked for by itself, so the order of the pieces
        // in the output is not checked.
        std::vector<std::string> lines;  // each within the output
        std::string outcome;             // the end of the output
    } rows[] = {
        // Chunks.
        {"rate in lower case",
         WithChunks([](auto& c) { c.insert(c.begin() + 1, FilmChunk{"rate", film_writer::RatePayload({0, 8, 0})}); }), 1,
         {"warning: chunk \"rate\" at offset ", ": the tag differs from \"RATE\" only in case: the saver does not read this chunk\n"},
         plays},
        {"two rates",
         WithChunks([](auto& c) {
             // The two rates differ on purpose: 8 gives 80 ms and 5 gives 50 ms, so the outcome
             // line shows which chunk was used.
             c.push_back(FilmChunk{"RATE", film_writer::RatePayload({0, 8, 0})});
             c.push_back(FilmChunk{"RATE", film_writer::RatePayload({0, 5, 0})});
         }),
         1, {"a second \"RATE\" chunk: the saver reads only the first, at offset "},
         "plays 2 frames of 5x4 at 80 ms, in a loop\n"},
        {"unknown chunk", WithChunks([](auto& c) { c.insert(c.begin(), FilmChunk{"XTRA", {1, 2, 3, 4}}); }), 0,
         {"note: chunk \"XTRA\" at offset 0: an unknown tag: the saver steps over the chunk\n"}, plays},
        {"padding not zero",
         [] {
             // A payload of 5 bytes makes a chunk of 13, padded with 3 bytes to 16. The chunk is
             // the last one, so the last byte of the image is padding and can be changed without
             // touching the payload.
             Bytes b = WithChunks([](auto& c) { c.push_back(FilmChunk{"\x01xyz", {1, 2, 3, 4, 5}}); });
             b[b.size() - 1] = 0xEE;
             return b;
         }(),
         0, {"note: chunk \"\\x01xyz\" at offset ", ": the padding after the chunk is not all zero\n"}, plays},
        {"trailing bytes", [] { Bytes b = film_writer::WriteFilm(Base()); b.insert(b.end(), {0, 0, 0}); return b; }(), 0,
         {": the last 3 bytes of the file are too few for a chunk\n"}, plays},
        {"chunk length below 8",
         [] { Bytes b = film_writer::WriteFilm(Base()); b.insert(b.end(), {'X', 'T', 'R', 'A', 4, 0, 0, 0, 9, 9}); return b; }(),
         1, {": length 4 is below 8: the saver stops reading the file here and never reads the 10 bytes from here on\n"},
         plays},
        {"chunk past the end",
         [] { Bytes b = film_writer::WriteFilm(Base()); b.insert(b.end(), {'X', 'T', 'R', 'A', 100, 0, 0, 0, 9, 9}); return b; }(),
         1, {": length 100 runs 90 bytes past the end of the file: the saver stops reading the file here\n"}, plays},
        {"no PALE", WithChunks([](auto& c) { c.pop_back(); }), 1,
         {"error: film: no \"PALE\" chunk (depth and colours)\n"}, "refused: black screen\n"},
        {"empty file", {}, 1, {"error: file: empty\n"}, "refused: black screen\n"},
        // Rates.
        {"unknown rate kind", WithDesc([](FilmDesc& d) { d.rate = FilmRate{7, 1, 1}; }), 1,
         {"warning: \"RATE\": rate kind 7 is not 0, 1 or 2: the saver uses 125 ms\n"}, plays},
        {"divisor 0", WithDesc([](FilmDesc& d) { d.rate = FilmRate{2, 1, 0}; }), 1,
         {"warning: \"RATE\": a rate divisor of 0 gives no period: the saver uses 125 ms\n"}, plays},
        {"period 0", WithDesc([](FilmDesc& d) { d.rate = FilmRate{0, 0, 0}; }), 1,
         {"warning: \"RATE\": a period of 0 ms: the saver's timer runs as fast as it can\n"},
         "plays 2 frames of 5x4 at 0 ms, in a loop\n"},
        {"period wraps", WithDesc([](FilmDesc& d) { d.rate = FilmRate{0, 7000, 0}; }), 1,
         {"warning: \"RATE\": the period works out at 70000 ms, which 16 bits keep as 4464 ms\n"},
         "plays 2 frames of 5x4 at 4464 ms, in a loop\n"},
        {"high bits of a kind 0 value", WithDesc([](FilmDesc& d) { d.rate = FilmRate{0, 0x10007, 0}; }), 0,
         {"note: \"RATE\": only the low 16 bits of the rate value 65543 count\n"},
         "plays 2 frames of 5x4 at 70 ms, in a loop\n"},
        // Colours and shifts.
        {"colour index beyond the list", WithDesc([](FilmDesc& d) { d.colorIndex1 = 300; }), 0,
         {"note: \"PALE\": colour index 1 is 300, beyond the table's 16 colours (nothing uses it)\n"}, plays},
        {"16 base colours, 256 listed",
         [] {
             // Clearing the flags clears bit 7 while the list keeps its 256 colours, so the flags
             // and the length of the list contradict each other.
             FilmDesc d = film_test::RandomFilm(8, 5, 4, 2, 63);
             d.colorFlags = 0;
             return film_writer::WriteFilm(d);
         }(),
         1, {"warning: \"PALE\": the list holds 256 colours, but as bit 7 of the colour flags is clear the saver takes "
             "only the first 16 as base colours and derives all 256 from them\n"},
         plays},
        {"unused colour flags", WithDesc([](FilmDesc& d) { d.colorFlags = 0x181; }), 0,
         {"note: \"PALE\": colour flags 0x00000181: bits other than 0x80 mean nothing\n"}, plays},
        {"shift of 3", WithDesc([](FilmDesc& d) { d.horizontalScale = 3; d.width = 40; }), 1,
         {"warning: \"PALE\": an unusual horizontal shift of 3 (0 to 2 are usual): the size in film units is shifted "
          "right by 3, yet the saver draws the frame at no more than twice its pixel size\n"},
         "plays 2 frames of 5x4 (drawn at 10x4) at 125 ms, in a loop\n"},
        {"width not a multiple", WithDesc([](FilmDesc& d) { d.horizontalScale = 1; d.width = 11; }), 0,
         {"note: \"ACEF\" header: the width 11 is not a multiple of 2: the saver drops the rest\n"}, plays},
        {"high nibbles only",
         WithDesc([](FilmDesc& d) {
             // Sixteen colours shifted left by 4 run from 0x00 to 0xF0, and green and blue have
             // zero low nibbles as well. One low nibble in use anywhere in the list would stop the
             // widening and the note with it.
             for (size_t i = 0; i < d.colors.size(); i++) d.colors[i] = {uint8_t(i << 4), 0xF0, 0};
         }),
         0, {"note: \"PALE\": every colour has zero low nibbles, so the saver widens them: colour 0, #00F000, shows as #00FF00\n"},
         plays},
        // Header.
        {"unused header flags", WithDesc([](FilmDesc& d) { d.otherFlags = 0xF3; }), 0,
         {"note: \"ACEF\" header: flags 0xF3: bits other than 0x04 (ping-pong) and 0x08 mean nothing\n"}, plays},
        // Records.
        {"broken record", WithRecords({Frame(0), {2, 0, 0, 0}, Frame(1)}), 1,
         {"warning: record 1 at offset ", ": size 2 is below 4: the saver's index ends before it, so the film has 1 "
                                          "frame and it never reads the "},
         "plays 1 frame of 5x4 at 125 ms, in a loop\n"},
        {"record past the end", WithRecords({Frame(0), {0xFF, 0, 0, 0, 1, 2}}, {}, false), 1,
         {"warning: record 1 at offset ", ": size 255 runs 249 bytes past the end of the chunk: the saver's index ends "
                                          "before it, so the film has 1 frame and it never reads the 6 bytes"},
         "plays 1 frame of 5x4 at 125 ms, in a loop\n"},
        {"bytes after the terminator", WithRecords({Frame(0), Frame(1)}, {1, 2, 3, 4}), 0,
         {"note: \"ACEF\": the saver never reads the 4 bytes after the terminating zero\n"}, plays},
        {"no terminator", WithRecords({Frame(0), Frame(1)}, {}, false), 0,
         {"note: \"ACEF\": the frame records reach the end of the chunk without a terminating zero\n"}, plays},
        // Frames.
        {"undefined code", WithRecords({Frame(0), Codes({256, 65, 300, 256})}), 1,
         {"error: frame 1: code 300 at bit 18 is not defined yet (the largest so far is 257)\n"},
         plays + "frame 1 keeps the previous picture\n"},
        {"stream ends early", WithRecords({Codes({256, 65, 256}), Frame(1)}), 1,
         {"error: frame 0: the end code comes after 1 byte, before the picture's 12 are filled\n"},
         plays + "frame 0 keeps the previous picture (at the start, the new bitmap's uncleared memory)\n"},
        {"no end code", WithRecords({Frame(0), Codes({256, 65})}), 1,
         {"error: frame 1: the record ends before the end code\n"}, plays + "frame 1 keeps the previous picture\n"},
        {"stream longer than the picture",
         [] {
             // The picture holds 12 bytes and the stream gives 15. The saver keeps the last 12, so
             // the bytes lost are 3 from the front and not the 3 added here.
             Bytes f = Base().frames[1];
             f.insert(f.end(), {7, 7, 7});
             return WithRecords({Frame(0), film_writer::FrameRecord(f)});
         }(),
         1, {"warning: frame 1: the stream decodes to 15 bytes where the picture holds 12: the saver drops the first 3, "
             "which shifts the picture\n"},
         plays},
        // One colour throughout: each code names the entry the code before
        // it made, so the stream reaches the highest entry that a record of
        // its size can define, past the change from 9 to 10 bits.
        {"a run of one colour longer than the picture",
         WithRecords({Frame(0), film_writer::RecordFromStream(film_writer::LzwEncode(Bytes(45451, 7)))}), 1,
         {"warning: frame 1: the stream decodes to 45451 bytes where the picture holds 12: the saver drops the first "
          "45439, which shifts the picture\n"},
         plays},
        {"bytes after the end code",
         [] {
             // The record's size field has to grow with the record, or the two new bytes would be
             // read as the start of the next record. Adding to the low byte alone is enough: 12
             // bytes of picture take at most 14 codes of 9 bits, so the size stays far below 256
             // and nothing carries.
             Bytes r = Frame(1);
             r.insert(r.end(), {0, 0});
             r[0] = uint8_t(r[0] + 2);
             return WithRecords({Frame(0), r});
         }(),
         0, {"note: frame 1: the saver never reads the 2 bytes after the end code\n"}, plays},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Ran ran = Run({"check", Film("spoiled.kfm", r.image)});
        EXPECT_EQ(ran.status, r.status) << ran.out;
        for (const auto& line : r.lines) EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\n" << ran.out;
        // Without this the subtraction below would wrap for an output shorter than the outcome,
        // and substr would throw instead of giving a readable failure.
        ASSERT_GE(ran.out.size(), r.outcome.size());
        EXPECT_EQ(ran.out.substr(ran.out.size() - r.outcome.size()), r.outcome) << ran.out;
        // Findings about a film go to standard output even when the status is 1. Standard error is
        // for a run that could not look at the film, as in the next test.
        EXPECT_EQ(ran.err, "");
    }
}

TEST_F(KfmTool, CheckOfAFileThatCannotBeReadIsAnError)
{
    Ran r = Run({"check", dir.Path("missing.kfm")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kfm: " + dir.Path("missing.kfm") + ": cannot open: No such file or directory\n");
    // No file named at all is a mistake in the command line, which has status 2, apart from the 1
    // of a file that cannot be opened.
    EXPECT_EQ(Run({"check"}).status, 2);
}

}  // namespace
