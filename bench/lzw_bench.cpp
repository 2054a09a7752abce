// Decoding speed of LzwDecode, of the reference decoder and of giflib on the
// same frames encoded as GIF, in one run, which ends with the ratios of
// their times.
//
// Sets: a cartoon-like 8-bit animation of 320 x 256 (flat colours, black
// outlines, moving shapes; about 38 bytes per code), 640 x 480 frames of
// 8-bit noise (about 1.5 bytes per code), and a 1-bit 640 x 480 animation
// (outlines and dithered fills; about 18 bytes, 143 pixels, per code). Each benchmark decodes
// the set's frames in turn; bytes/s counts the bytes each decoder delivers
// (packed rows for ours, one byte per pixel for giflib), items/s counts
// pixels, which is the figure to compare.
#include "bench/median_reporter.h"
#include "film/lzw_decode.h"
#include "film/lzw_encode.h"
#include "film/film_writer.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct FrameSet {
    int width = 0, height = 0, depth = 0;
    std::vector<std::vector<uint8_t>> pixels;   // one byte per pixel, top row first
    std::vector<std::vector<uint8_t>> records;  // our frame records
    std::vector<std::vector<uint8_t>> gifs;     // the same frames as GIF files
};

// ---- the frames ------------------------------------------------------------

void Disc(std::vector<uint8_t>& p, int w, int h, double cx, double cy, double r, uint8_t fill, uint8_t outline)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double d = std::hypot(x - cx, y - cy);
            if (d <= r) p[static_cast<size_t>(y) * w + x] = d > r - 2 ? outline : fill;
        }
}

void Box(std::vector<uint8_t>& p, int w, int h, int x0, int y0, int bw, int bh, uint8_t fill, uint8_t outline)
{
    for (int y = y0; y < y0 + bh; y++)
        for (int x = x0; x < x0 + bw; x++) {
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            bool edge = x < x0 + 2 || y < y0 + 2 || x >= x0 + bw - 2 || y >= y0 + bh - 2;
            p[static_cast<size_t>(y) * w + x] = edge ? outline : fill;
        }
}

std::vector<uint8_t> CartoonFrame(int w, int h, int f)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p[static_cast<size_t>(y) * w + x] = y < h * 2 / 3 ? 17 : 42;  // sky, ground
    Disc(p, w, h, 40 + 6 * f, 50, 24, 200, 0);                 // sun
    Box(p, w, h, 30 + 9 * f, h * 2 / 3 - 60, 70, 60, 88, 0);    // house
    Box(p, w, h, 50 + 9 * f, h * 2 / 3 - 35, 14, 35, 130, 0);   // door
    Disc(p, w, h, 250 - 7 * f, h * 2 / 3 - 20, 18, 155, 0);    // head
    Disc(p, w, h, 243 - 7 * f, h * 2 / 3 - 24, 4, 255, 0);     // eye
    Box(p, w, h, 235 - 7 * f, h * 2 / 3 - 2, 30, 40, 99, 0);    // body
    for (int c = 0; c < 3; c++) Disc(p, w, h, 120 + 70 * c - 3 * f, 30 + 12 * c, 14, 250, 240);  // clouds
    for (int x = 4 - f % 12; x < w; x += 12) Box(p, w, h, x, h * 2 / 3 + 30, 5, 22, 60, 0);    // fence
    Box(p, w, h, 38 + 9 * f, h * 2 / 3 - 52, 12, 12, 230, 0);   // window
    Box(p, w, h, 76 + 9 * f, h * 2 / 3 - 52, 12, 12, 230, 0);   // window
    return p;
}

std::vector<uint8_t> NoiseFrame(int w, int h, std::mt19937& rng)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h);
    for (auto& v : p) v = static_cast<uint8_t>(rng());
    return p;
}

std::vector<uint8_t> LineArtFrame(int w, int h, int f)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h, 0);
    auto ring = [&](double cx, double cy, double r, bool dither) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                double d = std::hypot(x - cx, y - cy);
                if (d <= r && d > r - 3) p[static_cast<size_t>(y) * w + x] = 1;
                else if (d <= r - 3 && dither) p[static_cast<size_t>(y) * w + x] = ((x ^ y) & 1) ? 1 : 0;
            }
    };
    ring(120 + 12 * f, 160, 90, true);
    ring(420 - 10 * f, 300, 130, false);
    ring(500, 100 + 8 * f, 60, true);
    for (int x = 0; x < w; x++) p[static_cast<size_t>(430) * w + x] = 1;  // the ground line
    return p;
}

// ---- GIF in memory ---------------------------------------------------------

struct GifBuffer {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

int GifWrite(GifFileType* gif, const GifByteType* data, int n)
{
    auto* b = static_cast<GifBuffer*>(gif->UserData);
    b->bytes.insert(b->bytes.end(), data, data + n);
    return n;
}

int GifRead(GifFileType* gif, GifByteType* data, int n)
{
    auto* b = static_cast<GifBuffer*>(gif->UserData);
    size_t left = b->bytes.size() - b->at;
    size_t k = static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left;
    std::memcpy(data, b->bytes.data() + b->at, k);
    b->at += k;
    return static_cast<int>(k);
}

std::vector<uint8_t> EncodeGif(const std::vector<uint8_t>& pixels, int w, int h, int depth)
{
    GifBuffer out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    int colors = 1 << depth;
    std::vector<GifColorType> palette(static_cast<size_t>(colors));
    for (int i = 0; i < colors; i++) {
        auto v = static_cast<GifByteType>(i * 255 / (colors - 1));
        palette[i] = {v, v, v};
    }
    ColorMapObject* map = GifMakeMapObject(colors, palette.data());
    EGifPutScreenDesc(gif, w, h, depth, 0, map);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    std::vector<GifPixelType> row(static_cast<size_t>(w));
    for (int y = 0; y < h; y++) {
        std::memcpy(row.data(), pixels.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w));
        EGifPutLine(gif, row.data(), w);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out.bytes;
}

// Decodes one GIF image into out (one byte per pixel); false on an error.
bool DecodeGif(const std::vector<uint8_t>& file, std::vector<uint8_t>& out)
{
    GifBuffer in{file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, GifRead, &error);
    if (!gif) return false;
    bool ok = false;
    GifRecordType type;
    do {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) break;
            int w = gif->Image.Width, h = gif->Image.Height;
            ok = true;
            for (int y = 0; y < h && ok; y++) ok = DGifGetLine(gif, out.data() + static_cast<size_t>(y) * w, w) == GIF_OK;
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
            while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
            }
        }
    } while (type != TERMINATE_RECORD_TYPE);
    DGifCloseFile(gif, &error);
    return ok;
}

// ---- our decoder's destination -----------------------------------------------

using Decoder = WORD (*)(const BYTE*, int16_t, WORD, WORD, BYTE*, DWORD*, DWORD, WORD);

// The number of codes in a frame record, the end code left out.
size_t CountCodes(const std::vector<uint8_t>& record)
{
    const uint8_t* stream = record.data() + 4;
    uint64_t bits = 8ull * (record.size() - 4);
    uint64_t bit = 9;
    unsigned width = 9;
    size_t codes = 0;
    while (bit + width <= bits) {
        uint32_t code = 0;
        for (unsigned i = 0; i < width; i++, bit++) code |= ((stream[bit / 8] >> (bit % 8)) & 1u) << i;
        if (code == 256) break;
        codes++;
        if (256 + codes >= (1ull << width)) width++;
    }
    return codes;
}

struct Bitmap {
    Bitmap(int w, int h, int depth)
    {
        rowBytes = (depth * w + 7) / 8;
        stride = (rowBytes + 3) & ~3;
        rows = h;
        bits.assign(static_cast<size_t>(stride) * h, 0);
    }
    WORD Decode(const std::vector<uint8_t>& record, std::vector<DWORD>& table, int depth, Decoder decoder = &LzwDecode)
    {
        DWORD tableBytes = LzwTableSize(static_cast<LONG>(record.size()));
        if (table.size() < tableBytes / 4) table.resize(tableBytes / 4);
        return decoder(record.data(), static_cast<int16_t>(-stride), static_cast<WORD>(stride - rowBytes),
                         static_cast<WORD>(rows), bits.data() + static_cast<size_t>(rows - 1) * stride, table.data(),
                         tableBytes, static_cast<WORD>(depth));
    }
    // Pixel (x, y) from the top, as the frame bitmap holds it.
    int Pixel(int x, int y, int depth) const
    {
        const uint8_t* row = bits.data() + static_cast<size_t>(rows - 1 - y) * stride;
        int bit = x * depth;
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
    }
    int rowBytes, stride, rows;
    std::vector<uint8_t> bits;
};

FrameSet MakeSet(int w, int h, int depth, int frames, std::vector<uint8_t> (*make)(int, int, int, std::mt19937&))
{
    FrameSet s;
    s.width = w;
    s.height = h;
    s.depth = depth;
    std::mt19937 rng(1);
    for (int f = 0; f < frames; f++) {
        s.pixels.push_back(make(w, h, f, rng));
        s.records.push_back(film_writer::FrameRecord(film_writer::PackPixels(s.pixels.back(), w, h, depth)));
        s.gifs.push_back(EncodeGif(s.pixels.back(), w, h, depth));
    }
    return s;
}

const FrameSet& Cartoon()
{
    static FrameSet s = MakeSet(320, 256, 8, 8, [](int w, int h, int f, std::mt19937&) { return CartoonFrame(w, h, f); });
    return s;
}
const FrameSet& Noise()
{
    static FrameSet s = MakeSet(640, 480, 8, 3, [](int w, int h, int, std::mt19937& rng) { return NoiseFrame(w, h, rng); });
    return s;
}
const FrameSet& LineArt()
{
    static FrameSet s = MakeSet(640, 480, 1, 8, [](int w, int h, int f, std::mt19937&) { return LineArtFrame(w, h, f); });
    return s;
}

// Every decoder must give back the set's pixels before they are timed.
bool Check(const FrameSet& s)
{
    std::vector<DWORD> table;
    std::vector<uint8_t> gif(static_cast<size_t>(s.width) * s.height);
    for (size_t f = 0; f < s.pixels.size(); f++) {
        for (Decoder decoder : {&LzwDecode, &LzwDecodeReference}) {
            Bitmap b(s.width, s.height, s.depth);
            if (b.Decode(s.records[f], table, s.depth, decoder) != LZW_DECODED) return false;
            for (int y = 0; y < s.height; y++)
                for (int x = 0; x < s.width; x++)
                    if (b.Pixel(x, y, s.depth) != s.pixels[f][static_cast<size_t>(y) * s.width + x]) return false;
        }
        if (!DecodeGif(s.gifs[f], gif) || gif != s.pixels[f]) return false;
    }
    return true;
}

void Sizes(benchmark::State& state, const FrameSet& s, bool gif)
{
    size_t compressed = 0;
    for (size_t f = 0; f < s.pixels.size(); f++) compressed += gif ? s.gifs[f].size() : s.records[f].size();
    state.counters["compressed_bytes_per_frame"] = static_cast<double>(compressed) / static_cast<double>(s.pixels.size());
}

void RunOurs(benchmark::State& state, const FrameSet& s, Decoder decoder)
{
    if (!Check(s)) {
        state.SkipWithError("the frames do not decode back");
        return;
    }
    Bitmap b(s.width, s.height, s.depth);
    std::vector<DWORD> table;
    size_t f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.Decode(s.records[f], table, s.depth, decoder));
        benchmark::ClobberMemory();
        f = (f + 1) % s.records.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * b.rowBytes * b.rows);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * s.width * s.height);
    Sizes(state, s, false);
    size_t codes = 0;
    for (const auto& r : s.records) codes += CountCodes(r);
    double frames = static_cast<double>(s.records.size());
    state.counters["bytes_per_code"] = frames * b.rowBytes * b.rows / static_cast<double>(codes);
    state.counters["pixels_per_code"] = frames * s.width * s.height / static_cast<double>(codes);
}

void BM_LzwDecode(benchmark::State& state, const FrameSet& (*set)()) { RunOurs(state, set(), &LzwDecode); }
void BM_LzwDecodeReference(benchmark::State& state, const FrameSet& (*set)()) { RunOurs(state, set(), &LzwDecodeReference); }

void BM_GifDecode(benchmark::State& state, const FrameSet& (*set)())
{
    const FrameSet& s = set();
    if (!Check(s)) {
        state.SkipWithError("the frames do not decode back");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(s.width) * s.height);
    size_t f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeGif(s.gifs[f], out));
        benchmark::ClobberMemory();
        f = (f + 1) % s.gifs.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.width * s.height);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * s.width * s.height);
    Sizes(state, s, true);
}

const char* const kSets[] = {"cartoon_8bit_320x256", "noise_8bit_640x480", "lineart_1bit_640x480"};

BENCHMARK_CAPTURE(BM_LzwDecode, cartoon_8bit_320x256, Cartoon);
BENCHMARK_CAPTURE(BM_LzwDecodeReference, cartoon_8bit_320x256, Cartoon);
BENCHMARK_CAPTURE(BM_GifDecode, cartoon_8bit_320x256, Cartoon);
BENCHMARK_CAPTURE(BM_LzwDecode, noise_8bit_640x480, Noise);
BENCHMARK_CAPTURE(BM_LzwDecodeReference, noise_8bit_640x480, Noise);
BENCHMARK_CAPTURE(BM_GifDecode, noise_8bit_640x480, Noise);
BENCHMARK_CAPTURE(BM_LzwDecode, lineart_1bit_640x480, LineArt);
BENCHMARK_CAPTURE(BM_LzwDecodeReference, lineart_1bit_640x480, LineArt);
BENCHMARK_CAPTURE(BM_GifDecode, lineart_1bit_640x480, LineArt);

void PrintRatios(const bench::MedianReporter& r)
{
    std::printf("\nRatios of CPU time per frame (higher: LzwDecode faster)\n");
    std::printf("%-24s %16s %16s %16s\n", "set", "giflib/LzwDecode", "giflib/reference", "reference/LzwDecode");
    for (const char* set : kSets) {
        double ours = r.Time(std::string("BM_LzwDecode/") + set);
        double reference = r.Time(std::string("BM_LzwDecodeReference/") + set);
        double gif = r.Time(std::string("BM_GifDecode/") + set);
        auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
        if (ours == 0 && reference == 0 && gif == 0) continue;
        std::printf("%-24s %15.2fx %15.2fx %18.2fx\n", set, ratio(gif, ours), ratio(gif, reference), ratio(reference, ours));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::MedianReporter reporter;
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    PrintRatios(reporter);
    return 0;
}
