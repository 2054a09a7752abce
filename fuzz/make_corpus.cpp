// Build step: the fuzz targets' seed corpus, made with the film writer.
//
//   make_fuzz_corpus DIR    writes DIR/film/*.kfm and DIR/profile/*.ini
#include "film/film_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace film_writer;

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A small film: frames of stripes and a moving square, at any depth.
FilmDesc Film(int depth, int w, int h, int frames)
{
    FilmDesc d = MakeFilmDesc(depth, w, h);
    int colors = 1 << depth;
    for (int i = 0; i < colors; i++)
        d.colors.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 5)});
    for (int f = 0; f < frames; f++) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                bool square = x >= f && x < f + w / 3 && y >= h / 3 && y < 2 * h / 3;
                pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(square ? colors - 1 : (x / 3 + y / 5) % colors);
            }
        d.frames.push_back(PackPixels(pixels, w, h, depth));
    }
    return d;
}

// A film of random pixels: its frames compress so little that the decoder
// takes them in one pass (the image at most 64 times the code stream). With
// flat, every other frame is of one colour instead, which compresses more
// than 64 times once it holds 16 KB or more and then takes the other way.
FilmDesc NoiseFilm(int depth, int w, int h, int frames, bool flat, unsigned seed)
{
    FilmDesc d = Film(depth, w, h, frames);
    std::mt19937 random(seed);
    for (int f = 0; f < frames; f++) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
        if (flat && f % 2 == 1) {
            d.frames[static_cast<size_t>(f)] = PackPixels(pixels, w, h, depth);
            continue;
        }
        for (auto& p : pixels) p = static_cast<uint8_t>(random() % (1u << depth));
        d.frames[static_cast<size_t>(f)] = PackPixels(pixels, w, h, depth);
    }
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus DIR\n");
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir / "film");
    std::filesystem::create_directories(dir / "profile");
    std::filesystem::create_directories(dir / "kfm_check");
    std::filesystem::create_directories(dir / "saver");
    std::filesystem::create_directories(dir / "lzw");

    Write(dir / "film" / "depth1.kfm", WriteFilm(Film(1, 21, 7, 3)));
    Write(dir / "film" / "depth4.kfm", WriteFilm(Film(4, 9, 5, 2)));
    Write(dir / "film" / "depth8.kfm", WriteFilm(Film(8, 13, 6, 4)));
    FilmDesc pp = Film(8, 7, 7, 3);
    pp.pingPong = true;
    pp.secondFlag = true;
    pp.rate = FilmRate{2, 1, 15};
    Write(dir / "film" / "pingpong.kfm", WriteFilm(pp));
    FilmDesc base = Film(8, 8, 4, 2);
    base.colors.resize(16);
    base.colorFlags = 0;
    base.rate = FilmRate{0, 7, 0};
    Write(dir / "film" / "base16.kfm", WriteFilm(base));
    FilmDesc scaled = Film(4, 6, 6, 2);
    scaled.horizontalScale = 2;
    scaled.verticalScale = 2;
    scaled.width = 6 << 2;
    scaled.height = 6 << 2;
    scaled.rate = FilmRate{1, 12, 0};
    scaled.extraChunks.push_back({"XTRA", {1, 2, 3}});
    Write(dir / "film" / "scaled.kfm", WriteFilm(scaled));

    // `kfm check` reads films too.
    for (const auto& e : std::filesystem::directory_iterator(dir / "film"))
        std::filesystem::copy_file(e.path(), dir / "kfm_check" / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);

    // The decoders: a layout (depth, row bytes, padding, rows, direction),
    // then a code stream.
    auto lzw = [&](const std::string& name, std::vector<uint8_t> layout, const FilmDesc& film) {
        std::vector<uint8_t> record = FrameRecord(film.frames[0]);
        layout.insert(layout.end(), record.begin() + 4, record.end());
        Write(dir / "lzw" / name, layout);
    };
    FilmDesc f8 = Film(8, 13, 6, 1), f4 = Film(4, 9, 5, 1), f1 = Film(1, 21, 7, 1);
    lzw("depth8.bin", {3, 13, 3, 6, 1}, f8);
    lzw("depth4.bin", {2, 5, 3, 5, 1}, f4);
    lzw("depth1.bin", {0, 3, 1, 7, 0}, f1);
    lzw("short.bin", {3, 13, 0, 9, 1}, f8);

    // The saver: an input script, "--", a settings byte, a film.
    auto saver = [&](const std::string& name, const std::string& script, uint8_t settings, const FilmDesc& film) {
        std::vector<uint8_t> bytes(script.begin(), script.end());
        for (char c : std::string("\n--\n")) bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(settings);
        std::vector<uint8_t> image = WriteFilm(film);
        bytes.insert(bytes.end(), image.begin(), image.end());
        Write(dir / "saver" / name, bytes);
    };
    FilmDesc wide = Film(8, 180, 20, 3);
    wide.pingPong = true;
    saver("timer.bin", "100 move 1 1\n200 move 2 1\n900 key a\n", 0, Film(8, 24, 16, 4));
    saver("fast.bin", "50 moveto 10 10\n300 button left\n", 1 | 4, Film(4, 30, 20, 2));
    saver("bounce.bin", "20 deactivate\n2500 button right\n", 2 | 4, wide);
    saver("onebit.bin", "# nothing happens\n", 2, Film(1, 40, 30, 1));
    // Frames that take each of the decoder's two ways, and a first frame
    // drawn that cannot be decoded (the first step goes to frame 1).
    auto saverRecords = [&](const std::string& name, const std::string& script, uint8_t settings, const FilmDesc& film,
                            const std::vector<std::vector<uint8_t>>& records) {
        std::vector<uint8_t> bytes(script.begin(), script.end());
        for (char c : std::string("\n--\n")) bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(settings);
        std::vector<uint8_t> image = JoinChunks(FilmChunks(film, records));
        bytes.insert(bytes.end(), image.begin(), image.end());
        Write(dir / "saver" / name, bytes);
    };
    saver("noise8.bin", "400 move 3 0\n1500 key a\n", 2, NoiseFilm(8, 32, 20, 3, false, 1));
    saver("noise4.bin", "900 button left\n", 1, NoiseFilm(4, 30, 17, 3, false, 2));
    saver("mixed.bin", "2000 key space\n", 4, NoiseFilm(8, 128, 128, 4, true, 3));
    FilmDesc noisy = NoiseFilm(8, 24, 16, 3, false, 4);
    std::vector<std::vector<uint8_t>> records = {RecordFromStream({0x00, 0x58, 0x02, 0x00, 0x00, 0x00}),
                                                 RecordFromStream({0x00, 0x58, 0x02, 0x00, 0x00, 0x00})};
    for (const auto& f : noisy.frames) records.push_back(FrameRecord(f));
    saverRecords("badfirst.bin", "1200 key a\n", 0, noisy, records);

    Write(dir / "profile" / "settings.ini",
          std::string("\x01\x05") +
              "[Film]\nName=/home/someone/films/cat.kfm\n\n[Config]\nFast=0\nBouncing=1\nAutoReverse=1\n\n[Network]\nLeft=\nRight=\n");
    Write(dir / "profile" / "crlf.ini", std::string("\x02\x07") + "; comment\r\n[A]\r\nx = 1\r\n[a]\r\nX=2\r\ny=\"q\"\r\n");
    Write(dir / "profile" / "odd.ini", std::string("\x00\x09", 2) + "k=v\n[ S ]\n  key  =  value  \n[T\nno equals\n=empty name\n[S]\nkey=dup");
    return 0;
}
