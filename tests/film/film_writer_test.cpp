// The film writer: its frame encoder against a plain one written for
// clarity (the same code stream, bit for bit, on data that crosses every
// code width, fills the dictionary and goes on past it), and a film written
// a record at a time against the film written whole.
#include "film/film_writer.h"
#include "film/lzw_encode.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// The encoder in its plainest form: a map of strings, one bit at a time.
std::vector<uint8_t> PlainEncode(const std::vector<uint8_t>& data)
{
    film_writer::LzwBitWriter out;
    out.Put(256, 9);
    uint32_t j = 0;
    if (!data.empty()) {
        std::map<uint32_t, uint32_t> dictionary;
        uint32_t nextCode = 257, current = data[0];
        for (size_t i = 1; i < data.size(); i++) {
            uint32_t key = (current << 8) | data[i];
            auto it = dictionary.find(key);
            if (it != dictionary.end()) {
                current = it->second;
                continue;
            }
            out.Put(current, film_writer::LzwCodeWidth(j++));
            if (nextCode < 65536) dictionary.emplace(key, nextCode);
            nextCode++;
            current = data[i];
        }
        out.Put(current, film_writer::LzwCodeWidth(j++));
    }
    out.Put(256, film_writer::LzwCodeWidth(j));
    return out.Bytes();
}

TEST(LzwEncode, GivesThePlainEncodersStreamBitForBit)
{
    std::mt19937 rng(31);
    auto random = [&](size_t n, unsigned values) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) b = static_cast<uint8_t>(rng() % values);
        return v;
    };
    struct Row {
        const char* what;
        std::vector<uint8_t> data;
    } rows[] = {
        {"nothing", {}},
        {"one byte", {7}},
        {"byte 0 after code 0", {0, 0, 0, 0, 0}},
        {"one run", std::vector<uint8_t>(100000, 0xAB)},
        {"two values", random(70000, 2)},
        {"sixteen values", random(200000, 16)},
        // Some 250000 codes: the dictionary fills at 65536 and the widths
        // go on to 18 bits.
        {"noise", random(300000, 256)},
        {"255 codes, then the 256th at 10 bits", random(300, 256)},
    };
    // Flat areas with text, as in a screen recording.
    std::vector<uint8_t> screen(640 * 421, 3);
    for (size_t i = 0; i < screen.size(); i += 7 + rng() % 50) screen[i] = static_cast<uint8_t>(rng() % 40);
    for (const Row& r : rows) EXPECT_EQ(film_writer::LzwEncode(r.data), PlainEncode(r.data)) << r.what;
    EXPECT_EQ(film_writer::LzwEncode(screen), PlainEncode(screen)) << "screen";
}

TEST(FilmWriter, AFilmWrittenARecordAtATimeIsTheFilmWrittenWhole)
{
    using film_writer::FilmDesc;
    std::mt19937 rng(32);
    struct Row {
        const char* what;
        int depth, cx, cy, frames;
        uint32_t firstFrameOffset;
        bool rate, extra;
    } rows[] = {
        {"8-bit with a rate", 8, 5, 3, 4, 40, true, false},
        {"1-bit, the ACEF chunk not a multiple of 4", 1, 13, 3, 3, 41, false, false},
        {"4-bit, one frame, an extra chunk", 4, 9, 4, 1, 37, true, true},
        {"no frames", 8, 2, 2, 0, 40, false, false},
    };
    for (const Row& r : rows) {
        FilmDesc d = film_writer::MakeFilmDesc(r.depth, r.cx, r.cy);
        d.firstFrameOffset = r.firstFrameOffset;
        d.pingPong = r.frames > 1;
        for (int i = 0; i < (1 << r.depth); i++) d.colors.push_back({uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
        if (r.rate) d.rate = film_writer::FilmRate{2, 83, 1000};
        if (r.extra) d.extraChunks.push_back({"NOTE", {1, 2, 3}});
        std::vector<uint8_t> streamed = film_writer::FilmStart(d);
        uint64_t recordBytes = 0;
        for (int f = 0; f < r.frames; f++) {
            std::vector<uint8_t> pixels(size_t(r.cx * r.cy));
            for (auto& p : pixels) p = uint8_t(rng() % (1u << r.depth));
            d.frames.push_back(film_writer::PackPixels(pixels, r.cx, r.cy, r.depth));
            std::vector<uint8_t> record = film_writer::FrameRecord(d.frames.back());
            streamed.insert(streamed.end(), record.begin(), record.end());
            recordBytes += record.size();
        }
        std::vector<uint8_t> end = film_writer::FilmEnd(d, recordBytes);
        streamed.insert(streamed.end(), end.begin(), end.end());
        uint64_t length = film_writer::AcefChunkLength(d, recordBytes);
        for (int i = 0; i < 4; i++) streamed[film_writer::kAcefLengthOffset + i] = uint8_t(length >> (8 * i));
        EXPECT_EQ(streamed, film_writer::WriteFilm(d)) << r.what;
    }
}

}  // namespace
