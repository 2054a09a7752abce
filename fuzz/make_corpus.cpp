// Build step: the fuzz targets' seed corpus, made with the film writer.
//
//   make_fuzz_corpus DIR    writes DIR/NAME/... for each target NAME
#include "film/film_writer.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace film_writer;

// Replaces a file that is already there, so a second run leaves no old tail behind. The directory
// must exist, as ofstream does not make it; main makes them all first. Binary mode keeps the CR
// and LF bytes of the seeds as they are.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Goes by the string's length, not up to a NUL, so seeds with NUL bytes inside, such as the
// argument lists and odd.ini, arrive whole.
void Write(const std::filesystem::path& path, const std::string& text)
{
    Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A small film: frames of stripes and a moving square, at any depth.
FilmDesc Film(int depth, int w, int h, int frames)
{
    // The depth must be 8 or less here, because a pixel is held in one byte before it is packed.
    FilmDesc d = MakeFilmDesc(depth, w, h);
    int colors = 1 << depth;
    // The casts wrap modulo 256 on purpose of range: at depth 8, colour 24 has a green of 255 -
    // 264 = -9, stored as 247.
    for (int i = 0; i < colors; i++)
        d.colors.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 5)});
    for (int f = 0; f < frames; f++) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // The square is w/3 columns wide and moves one column to the right with each
                // frame. For 9 x 5 pixels it covers rows 1 and 2 and, in frame 1, columns 1 to 3.
                // It takes the highest colour number; the stripes behind it change colour every 3
                // columns and shift by one colour every 5 rows.
                bool square = x >= f && x < f + w / 3 && y >= h / 3 && y < 2 * h / 3;
                pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(square ? colors - 1 : (x / 3 + y / 5) % colors);
            }
        // From one byte per pixel to the film's depth; w and h must be those given to MakeFilmDesc
        // above.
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
    // Film supplies the description and the colours; the loop below then replaces every one of its
    // frames.
    FilmDesc d = Film(depth, w, h, frames);
    // The standard fixes the output of mt19937 for a given seed, and the plain remainder below
    // avoids the library's distributions, whose results may differ between implementations. So the
    // corpus is the same wherever it is built.
    std::mt19937 random(seed);
    for (int f = 0; f < frames; f++) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
        // The pixels are still zero from the vector's construction, which makes the frame one run
        // of colour 0. No random numbers are drawn for it.
        if (flat && f % 2 == 1) {
            d.frames[static_cast<size_t>(f)] = PackPixels(pixels, w, h, depth);
            continue;
        }
        for (auto& p : pixels) p = static_cast<uint8_t>(random() % (1u << depth));
        d.frames[static_cast<size_t>(f)] = PackPixels(pixels, w, h, depth);
    }
    return d;
}

// ---- pictures for kfm make -------------------------------------------------

// One frame of an animated GIF as giflib writes it.
struct GifPart {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;        // width x height values
    std::vector<GifColorType> colours;  // a table of its own, if any
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    int delay = 10;
    bool interlaced = false;
    bool control = true;  // a graphic control extension before it
};

std::vector<uint8_t> GifBytes(int width, int height, const std::vector<GifColorType>& global, const std::vector<GifPart>& parts)
{
    std::vector<uint8_t> out;
    int error = 0;
    // giflib hands its output to the callback, which appends it to the vector behind UserData.
    // Returning n tells giflib that all bytes were taken. The vector must stay in place until
    // EGifCloseFile has run.
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* bytes, int n) {
        auto* sink = static_cast<std::vector<uint8_t>*>(g->UserData);
        sink->insert(sink->end(), bytes, bytes + n);
        return n;
    }, &error);
    if (!gif) return out;
    // Must come before EGifPutScreenDesc, which writes the header with the version in it; graphic
    // control extensions belong to GIF89a.
    EGifSetGifVersion(gif, true);
    // GifMakeMapObject accepts only a power of two as the number of colours and returns null
    // otherwise; the tables made here have 2, 4, 16 or 256. An empty list gives a null map, and so
    // a file without a global table.
    ColorMapObject* map = global.empty() ? nullptr : GifMakeMapObject(static_cast<int>(global.size()), global.data());
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (const GifPart& p : parts) {
        // The extension applies to the image that follows it, so it has to be written before the
        // image descriptor. The delay is in hundredths of a second: the default of 10 is 0.1 s.
        if (p.control) {
            GraphicsControlBlock gcb{p.disposal, false, p.delay, p.transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&gcb, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension);
        }
        ColorMapObject* local = p.colours.empty() ? nullptr : GifMakeMapObject(static_cast<int>(p.colours.size()), p.colours.data());
        EGifPutImageDesc(gif, p.left, p.top, p.width, p.height, p.interlaced, local);
        // Interlaced rows are stored in giflib's four passes.
        std::vector<int> order;
        if (p.interlaced) {
            // For 8 rows the passes give 0, then 4, then 2 and 6, then 1, 3, 5 and 7. giflib does
            // not reorder the lines itself: it sets the flag in the descriptor and writes lines in
            // the order they come.
            static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; pass++)
                for (int y = kStart[pass]; y < p.height; y += kStep[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < p.height; y++) order.push_back(y);
        }
        for (int y : order) {
            // A copy of the row, since EGifPutLine takes a pointer to pixels it may change and the
            // part is const. The part must hold at least width x height values.
            std::vector<GifPixelType> row(p.pixels.begin() + static_cast<ptrdiff_t>(y) * p.width,
                                          p.pixels.begin() + static_cast<ptrdiff_t>(y + 1) * p.width);
            EGifPutLine(gif, row.data(), p.width);
        }
        if (local) GifFreeMapObject(local);
        // giflib keeps a copy of an image's local table, which it frees
        // only when the next image brings one of its own.
        if (gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            // Cleared after the free, or giflib would free the same table again at a later image
            // or at the close.
            gif->Image.ColorMap = nullptr;
        }
    }
    if (map) GifFreeMapObject(map);
    // The close writes the trailer byte through the callback, so the bytes are complete only after
    // it.
    EGifCloseFile(gif, &error);
    return out;
}

std::vector<GifColorType> Ramp(int n, int seed)
{
    std::vector<GifColorType> c;
    // Red rises from 0 to 255 while blue falls, and the seed shifts green, so that tables of one
    // size can differ. With n = 4 red is 0, 85, 170, 255. The max keeps a table of one colour from
    // dividing by zero.
    for (int i = 0; i < n; i++)
        c.push_back({static_cast<GifByteType>(i * 255 / std::max(1, n - 1)), static_cast<GifByteType>((i * 37 + seed) & 255),
                     static_cast<GifByteType>(255 - i * 255 / std::max(1, n - 1))});
    return c;
}

GifPart Part(int left, int top, int w, int h, int colours, int phase)
{
    GifPart p;
    p.left = left;
    p.top = top;
    p.width = w;
    p.height = h;
    // Diagonal stripes, row by row; another phase gives another picture of the same size. The
    // colour numbers stay below colours, which must not exceed the size of the table the part is
    // used with.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p.pixels.push_back(static_cast<uint8_t>((x + y + phase) % colours));
    return p;
}

// A PNG through libpng's own writer, in any of its kinds.
std::vector<uint8_t> PngBytes(int w, int h, int colourType, int bitDepth, bool interlaced, int paletteSize, int alphas)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, and the result is then empty. The jump has to
    // be set before the first call that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // libpng passes the pointer to the vector back through png_get_io_ptr. The flush function is
    // empty because a vector has nothing to flush.
    png_set_write_fn(png, &out, [](png_structp p, png_bytep bytes, png_size_t n) {
        auto* sink = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        sink->insert(sink->end(), bytes, bytes + n);
    }, [](png_structp) {});
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < paletteSize; i++)
            palette.push_back({static_cast<png_byte>(i * 50), static_cast<png_byte>(255 - i * 20), static_cast<png_byte>(i * 7)});
        png_set_PLTE(png, info, palette.data(), paletteSize);
        // Entries beyond the alphas given are opaque by the PNG standard. With 5 colours and 3
        // alphas, entries 0 to 2 get 0, 60 and 120, and entries 3 and 4 are opaque.
        for (int i = 0; i < alphas; i++) trns.push_back(static_cast<png_byte>(i * 60));
        if (alphas) png_set_tRNS(png, info, trns.data(), alphas, nullptr);
    }
    png_write_info(png, info);
    int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                 : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Rounded up to whole bytes: 17 grey pixels of 1 bit take (17 + 7) / 8 = 3 bytes, and 13
    // palette pixels of 2 bits take 4.
    size_t rowBytes = (static_cast<size_t>(w) * channels * bitDepth + 7) / 8;
    int values = colourType == PNG_COLOR_TYPE_PALETTE ? paletteSize : 1 << std::min(bitDepth, 8);
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h), std::vector<png_byte>(rowBytes));
    for (int y = 0; y < h; y++)
        for (size_t b = 0; b < rowBytes; b++) {
            int v = static_cast<int>(b) * 7 + y * 3;
            // At 8 bits a palette byte is a colour number and must stay below the palette's size:
            // with 5 colours, v = 17 gives 2. The 2-bit picture has all 4 colours, so there any
            // byte holds valid numbers. In the other kinds every byte value is a valid sample.
            rows[static_cast<size_t>(y)][b] = bitDepth == 8 && colourType == PNG_COLOR_TYPE_PALETTE
                                                   ? static_cast<png_byte>(v % values)
                                                   : static_cast<png_byte>(v * 29);
        }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // Taking the whole image at once lets libpng make the Adam7 passes itself for the interlaced
    // kinds.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus DIR\n");
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    // Makes DIR as well if needed, and a directory that exists is no error, so the step can be
    // repeated.
    std::filesystem::create_directories(dir / "film");
    std::filesystem::create_directories(dir / "profile");
    std::filesystem::create_directories(dir / "kfm_check");
    std::filesystem::create_directories(dir / "saver");
    std::filesystem::create_directories(dir / "lzw");
    std::filesystem::create_directories(dir / "hack_options");
    std::filesystem::create_directories(dir / "kfm_make");

    // Rows of 21, 9 and 13 pixels at these depths fill 3, 5 and 13 bytes, none of them a multiple
    // of 4.
    Write(dir / "film" / "depth1.kfm", WriteFilm(Film(1, 21, 7, 3)));
    Write(dir / "film" / "depth4.kfm", WriteFilm(Film(4, 9, 5, 2)));
    Write(dir / "film" / "depth8.kfm", WriteFilm(Film(8, 13, 6, 4)));
    FilmDesc pp = Film(8, 7, 7, 3);
    pp.pingPong = true;
    pp.secondFlag = true;
    pp.rate = FilmRate{2, 1, 15};
    Write(dir / "film" / "pingpong.kfm", WriteFilm(pp));
    FilmDesc base = Film(8, 8, 4, 2);
    // The frames are already packed, so the square keeps colour number 255, well beyond the 16
    // colours left in the table.
    base.colors.resize(16);
    base.colorFlags = 0;
    base.rate = FilmRate{0, 7, 0};
    Write(dir / "film" / "base16.kfm", WriteFilm(base));
    FilmDesc scaled = Film(4, 6, 6, 2);
    scaled.horizontalScale = 2;
    scaled.verticalScale = 2;
    // The scale acts as a shift: the film is 6 << 2 = 24 pixels wide and high, while its frames
    // stay packed at 6 x 6.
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
        // Drops the record's 4-byte size, because the fuzz target builds a record of its own and
        // writes the size from the length of the input.
        layout.insert(layout.end(), record.begin() + 4, record.end());
        Write(dir / "lzw" / name, layout);
    };
    FilmDesc f8 = Film(8, 13, 6, 1), f4 = Film(4, 9, 5, 1), f1 = Film(1, 21, 7, 1);
    // The first byte is an index into the target's list of depths: 3 is depth 8, 2 is depth 4, 0
    // is depth 1. Bit 0 of the last byte asks for rows from the bottom up; bit 1, clear in these
    // seeds, would ask for a small table.
    lzw("depth8.bin", {3, 13, 3, 6, 1}, f8);
    lzw("depth4.bin", {2, 5, 3, 5, 1}, f4);
    lzw("depth1.bin", {0, 3, 1, 7, 0}, f1);
    // Asks for nine rows from the stream of a frame made with six.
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
        // The same layout as saver writes, but the frame records come from the caller instead of
        // being encoded from the film, so they can hold streams the encoder would not make.
        std::vector<uint8_t> bytes(script.begin(), script.end());
        for (char c : std::string("\n--\n")) bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(settings);
        std::vector<uint8_t> image = JoinChunks(FilmChunks(film, records));
        bytes.insert(bytes.end(), image.begin(), image.end());
        Write(dir / "saver" / name, bytes);
    };
    saver("noise8.bin", "400 move 3 0\n1500 key a\n", 2, NoiseFilm(8, 32, 20, 3, false, 1));
    saver("noise4.bin", "900 button left\n", 1, NoiseFilm(4, 30, 17, 3, false, 2));
    // Just large enough for both ways: 128 x 128 bytes are 16384. A flat frame of that size needs
    // 181 codes, since each can be one byte longer than the last (180 x 181 / 2 = 16290). With the
    // codes at both ends that is 183 x 9 bits, or 206 bytes, and 64 x 206 = 13184 is less than the
    // image.
    saver("mixed.bin", "2000 key space\n", 4, NoiseFilm(8, 128, 128, 4, true, 3));
    FilmDesc noisy = NoiseFilm(8, 24, 16, 3, false, 4);
    // Two such records in front, so that frame 1 cannot be decoded either; the three noise frames
    // follow them.
    std::vector<std::vector<uint8_t>> records = {RecordFromStream({0x00, 0x58, 0x02, 0x00, 0x00, 0x00}),
                                                 RecordFromStream({0x00, 0x58, 0x02, 0x00, 0x00, 0x00})};
    for (const auto& f : noisy.frames) records.push_back(FrameRecord(f));
    saverRecords("badfirst.bin", "1200 key a\n", 0, noisy, records);

    // vistrane-hack's command line: a byte (bit 0: the first argument is
    // XSCREENSAVER_WINDOW), then the arguments, each ended by a NUL byte.
    auto hackArgs = [&](const std::string& name, bool window, const std::vector<std::string>& args) {
        // Built by count, because a literal holding just a NUL would convert to an empty string;
        // the NUL after each argument is added the same way.
        std::string bytes(1, window ? '\x01' : '\x00');
        for (const auto& a : args) bytes += a + std::string(1, '\0');
        Write(dir / "hack_options" / name, bytes);
    };
    // With the flag set, the first string is the window's value and is not parsed as an argument:
    // here the parser gets -root alone.
    hackArgs("root.bin", true, {"0x2a00007", "-root"});
    hackArgs("root-nowindow.bin", false, {"--root", "--fps"});
    hackArgs("window-id.bin", false, {"--window-id", "0x1234", "--speed", "2", "--no-fps", "--scale", "2"});
    hackArgs("daemon.bin", true, {"123", "-root", "-delay", "5", "-mono", "+rv", "-geometry=80x60", "-window"});
    hackArgs("settings.bin", false, {"--film=-a.kfm", "--bouncing", "--no-fast", "--auto-reverse", "--display", ":1"});
    hackArgs("speed-bad.bin", false, {"--speed=9", "--wandering", "--fast"});
    hackArgs("help.bin", false, {"--help"});
    hackArgs("version.bin", false, {"-version"});
    hackArgs("extra.bin", false, {"stray", "--window-id=0"});

    // kfm make's pictures: animated GIFs with every kind of frame placement,
    // disposal and colour table, and PNGs of every kind.
    {
        // The pictures are kept small because the target skips a file that asks for more than
        // 65536 pixels over all its frames; parts.gif asks for 12 x 8 x 6 = 576.
        std::vector<GifColorType> global = Ramp(16, 0);
        Write(dir / "kfm_make" / "whole.gif", GifBytes(12, 8, global, {Part(0, 0, 12, 8, 16, 0), Part(0, 0, 12, 8, 16, 3)}));
        GifPart moved = Part(3, 2, 5, 4, 16, 1);
        moved.disposal = DISPOSE_BACKGROUND;
        GifPart local = Part(6, 1, 6, 6, 4, 2);
        // Four colours to match the part's numbers 0 to 3; number 1 is the transparent one.
        local.colours = Ramp(4, 99);
        local.disposal = DISPOSE_PREVIOUS;
        local.transparent = 1;
        GifPart interlaced = Part(0, 0, 12, 9, 16, 5);
        interlaced.interlaced = true;
        // The part was made 9 rows high; height and pixels are cut to 8 together, since GifBytes
        // reads height x width values.
        interlaced.height = 8;
        interlaced.pixels.resize(12 * 8);
        // It spans columns 9 to 16 and rows 6 to 10 of a 12 x 8 screen, so 3 x 2 of its pixels lie
        // on it.
        GifPart outside = Part(9, 6, 8, 5, 16, 7);  // partly beyond the screen
        outside.disposal = DISPOSE_DO_NOT;
        outside.delay = 0;
        GifPart bare = Part(1, 1, 2, 2, 16, 0);
        bare.control = false;
        Write(dir / "kfm_make" / "parts.gif",
              GifBytes(12, 8, global, {Part(0, 0, 12, 8, 16, 0), moved, local, interlaced, outside, bare}));
        GifPart onlyLocal = Part(0, 0, 7, 5, 2, 0);
        onlyLocal.colours = Ramp(2, 5);
        // The empty list leaves out the global table, so the image's own two colours are the only
        // ones in the file.
        Write(dir / "kfm_make" / "no-global.gif", GifBytes(7, 5, {}, {onlyLocal}));
        // A table of the largest size a GIF can have, though the stripes reach no higher than
        // number 39 (15 + 15 + 9).
        std::vector<GifColorType> many = Ramp(256, 3);
        Write(dir / "kfm_make" / "colours256.gif", GifBytes(20, 20, many, {Part(0, 0, 20, 20, 256, 0), Part(2, 2, 16, 16, 256, 9)}));
    }
    Write(dir / "kfm_make" / "palette.png", PngBytes(9, 6, PNG_COLOR_TYPE_PALETTE, 8, false, 5, 3));
    Write(dir / "kfm_make" / "palette2.png", PngBytes(13, 3, PNG_COLOR_TYPE_PALETTE, 2, true, 4, 0));
    Write(dir / "kfm_make" / "grey1.png", PngBytes(17, 5, PNG_COLOR_TYPE_GRAY, 1, false, 0, 0));
    Write(dir / "kfm_make" / "grey16.png", PngBytes(6, 6, PNG_COLOR_TYPE_GRAY, 16, true, 0, 0));
    Write(dir / "kfm_make" / "greyalpha.png", PngBytes(5, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0, 0));
    Write(dir / "kfm_make" / "rgb.png", PngBytes(8, 8, PNG_COLOR_TYPE_RGB, 8, false, 0, 0));
    Write(dir / "kfm_make" / "rgba16.png", PngBytes(4, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16, true, 0, 0));

    // Each profile seed is two bytes followed by the text of an INI file.
    Write(dir / "profile" / "settings.ini",
          std::string("\x01\x05") +
              "[Film]\nName=/home/someone/films/cat.kfm\n\n[Config]\nFast=0\nBouncing=1\nAutoReverse=1\n\n[Network]\nLeft=\nRight=\n");
    // Section and key names that differ only in case, CRLF line ends, a comment and a quoted
    // value.
    Write(dir / "profile" / "crlf.ini", std::string("\x02\x07") + "; comment\r\n[A]\r\nx = 1\r\n[a]\r\nX=2\r\ny=\"q\"\r\n");
    // The length is given because the first byte is NUL, which would otherwise end the string at
    // once. The text has spaces around names, an unclosed section, a line without an equals sign,
    // an empty name, a section and key that come twice, and no line end at the close.
    Write(dir / "profile" / "odd.ini", std::string("\x00\x09", 2) + "k=v\n[ S ]\n  key  =  value  \n[T\nno equals\n=empty name\n[S]\nkey=dup");
    return 0;
}
