// Decoding speed of LzwDecode, of the reference decoder and of giflib on the
// same frames encoded as GIF, in one run, which ends with the ratios of
// their times and, per set, the goal for giflib / LzwDecode.
//
// Sets (drawn in lzw_frames.cpp, several hundred frames for the real-world
// kinds):
// - cartoon_8bit_320x256: 8 frames of flat colours, black outlines, moving
//   shapes; about 38 bytes per code;
// - noise_8bit_640x480: 3 frames of uniform noise, about 1.5 bytes per code;
// - lineart_1bit_640x480: 8 frames of 1-bit outlines and dithered fills,
//   about 18 bytes (143 pixels) per code;
// - sparse_8bit_640x480: 16 frames of a ball over black, compressed so far
//   that LzwDecode takes its second way (read first, then copy);
// - photo_8bit_320x240: 380 frames panning over a dithered landscape with
//   grain, about 3 bytes per code;
// - screen_8bit_640x421: 300 frames of a screen recording (dithered
//   wallpaper and title bars, text that scrolls and is typed, a picture, a
//   moving pointer), about 12 bytes per code;
// - sprite_8bit_30x60 and sprite_8bit_64x64: 400 small frames each (a
//   walking figure, a turning ball), 5 to 6 bytes per code.
// Each benchmark decodes the set's frames in turn; bytes/s counts the bytes
// each decoder delivers (packed rows for ours, one byte per pixel for
// giflib), items/s counts pixels, which is the figure to compare.
#include "bench/lzw_frames.h"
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
#include <functional>
#include <memory>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct FrameSet {
    int width = 0, height = 0, depth = 0;
    std::vector<std::vector<uint8_t>> records;  // our frame records
    std::vector<std::vector<uint8_t>> gifs;     // the same frames as GIF files
    size_t codes = 0;                           // in all the records, the end codes left out
    bool good = true;                           // every decoder gives back every frame
};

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

// ---- the sets ------------------------------------------------------------------

using FrameMaker = std::function<std::vector<uint8_t>(int f)>;

struct SetSpec {
    const char* name;
    int width, height, depth, frames;
    double goal;  // giflib / LzwDecode at least; 0: none
    FrameMaker (*maker)(int w, int h, int frames);
};

const SetSpec kSets[] = {
    {"cartoon_8bit_320x256", 320, 256, 8, 8, 31,
     [](int w, int h, int) -> FrameMaker { return [=](int f) { return lzw_frames::Cartoon(w, h, f); }; }},
    {"noise_8bit_640x480", 640, 480, 8, 3, 4.7,
     [](int w, int h, int) -> FrameMaker {
         auto rng = std::make_shared<std::mt19937>(1);
         return [=](int) { return lzw_frames::Noise(w, h, *rng); };
     }},
    {"lineart_1bit_640x480", 640, 480, 1, 8, 0,
     [](int w, int h, int) -> FrameMaker { return [=](int f) { return lzw_frames::LineArt(w, h, f); }; }},
    {"sparse_8bit_640x480", 640, 480, 8, 16, 0,
     [](int w, int h, int) -> FrameMaker { return [=](int f) { return lzw_frames::Sparse(w, h, f); }; }},
    {"photo_8bit_320x240", 320, 240, 8, 380, 16, &lzw_frames::Photo},
    {"screen_8bit_640x421", 640, 421, 8, 300, 20, &lzw_frames::Screen},
    {"sprite_8bit_30x60", 30, 60, 8, 400, 12,
     [](int w, int h, int) -> FrameMaker { return [=](int f) { return lzw_frames::Sprite(w, h, f); }; }},
    {"sprite_8bit_64x64", 64, 64, 8, 400, 0,
     [](int w, int h, int) -> FrameMaker { return [=](int f) { return lzw_frames::Sprite(w, h, f); }; }},
};

// Every decoder must give back the frame's pixels.
bool Decodes(const SetSpec& spec, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& record,
             const std::vector<uint8_t>& gifFile)
{
    std::vector<DWORD> table;
    for (Decoder decoder : {&LzwDecode, &LzwDecodeReference}) {
        Bitmap b(spec.width, spec.height, spec.depth);
        if (b.Decode(record, table, spec.depth, decoder) != LZW_DECODED) return false;
        for (int y = 0; y < spec.height; y++)
            for (int x = 0; x < spec.width; x++)
                if (b.Pixel(x, y, spec.depth) != pixels[static_cast<size_t>(y) * spec.width + x]) return false;
    }
    std::vector<uint8_t> gif(pixels.size());
    return DecodeGif(gifFile, gif) && gif == pixels;
}

// The set's frames as our records and as GIF files, each checked once; the
// pixels are not kept.
FrameSet MakeSet(const SetSpec& spec)
{
    FrameSet s;
    s.width = spec.width;
    s.height = spec.height;
    s.depth = spec.depth;
    FrameMaker make = spec.maker(spec.width, spec.height, spec.frames);
    for (int f = 0; f < spec.frames; f++) {
        std::vector<uint8_t> pixels = make(f);
        s.records.push_back(film_writer::FrameRecord(film_writer::PackPixels(pixels, spec.width, spec.height, spec.depth)));
        s.gifs.push_back(EncodeGif(pixels, spec.width, spec.height, spec.depth));
        s.good = s.good && Decodes(spec, pixels, s.records.back(), s.gifs.back());
        s.codes += CountCodes(s.records.back());
    }
    return s;
}

const FrameSet& SetOf(const SetSpec& spec)
{
    static std::map<std::string, FrameSet> sets;
    auto it = sets.find(spec.name);
    if (it == sets.end()) it = sets.emplace(spec.name, MakeSet(spec)).first;
    return it->second;
}

void Sizes(benchmark::State& state, const FrameSet& s, bool gif)
{
    size_t compressed = 0;
    for (size_t f = 0; f < s.records.size(); f++) compressed += gif ? s.gifs[f].size() : s.records[f].size();
    state.counters["compressed_bytes_per_frame"] = static_cast<double>(compressed) / static_cast<double>(s.records.size());
    state.counters["frames"] = static_cast<double>(s.records.size());
}

void RunOurs(benchmark::State& state, const SetSpec& spec, Decoder decoder)
{
    const FrameSet& s = SetOf(spec);
    if (!s.good) {
        state.SkipWithError("the frames do not decode back");
        return;
    }
    Bitmap b(s.width, s.height, s.depth);
    std::vector<DWORD> table;
    size_t f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.Decode(s.records[f], table, s.depth, decoder));
        benchmark::ClobberMemory();
        f = f + 1 == s.records.size() ? 0 : f + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * b.rowBytes * b.rows);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * s.width * s.height);
    Sizes(state, s, false);
    double frames = static_cast<double>(s.records.size());
    state.counters["bytes_per_code"] = frames * b.rowBytes * b.rows / static_cast<double>(s.codes);
    state.counters["pixels_per_code"] = frames * s.width * s.height / static_cast<double>(s.codes);
}

void BM_LzwDecode(benchmark::State& state, const SetSpec* spec) { RunOurs(state, *spec, &LzwDecode); }
void BM_LzwDecodeReference(benchmark::State& state, const SetSpec* spec) { RunOurs(state, *spec, &LzwDecodeReference); }

void BM_GifDecode(benchmark::State& state, const SetSpec* spec)
{
    const FrameSet& s = SetOf(*spec);
    if (!s.good) {
        state.SkipWithError("the frames do not decode back");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(s.width) * s.height);
    size_t f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeGif(s.gifs[f], out));
        benchmark::ClobberMemory();
        f = f + 1 == s.gifs.size() ? 0 : f + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.width * s.height);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * s.width * s.height);
    Sizes(state, s, true);
}

void Register()
{
    for (const SetSpec& spec : kSets) {
        std::string set = spec.name;
        benchmark::RegisterBenchmark(("BM_LzwDecode/" + set).c_str(), BM_LzwDecode, &spec);
        benchmark::RegisterBenchmark(("BM_LzwDecodeReference/" + set).c_str(), BM_LzwDecodeReference, &spec);
        benchmark::RegisterBenchmark(("BM_GifDecode/" + set).c_str(), BM_GifDecode, &spec);
    }
}

void PrintRatios(const bench::MedianReporter& r)
{
    std::printf("\nRatios of CPU time per frame (higher: LzwDecode faster)\n");
    std::printf("%-22s %16s %6s %8s %16s %19s\n", "set", "giflib/LzwDecode", "goal", "", "giflib/reference", "reference/LzwDecode");
    for (const SetSpec& spec : kSets) {
        std::string set = spec.name;
        double ours = r.Time("BM_LzwDecode/" + set);
        double reference = r.Time("BM_LzwDecodeReference/" + set);
        double gif = r.Time("BM_GifDecode/" + set);
        auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
        if (ours == 0 && reference == 0 && gif == 0) continue;
        char goal[16] = "-";
        const char* verdict = "";
        if (spec.goal > 0) {
            std::snprintf(goal, sizeof goal, "%.1fx", spec.goal);
            if (ours > 0 && gif > 0) verdict = ratio(gif, ours) >= spec.goal ? "met" : "not met";
        }
        std::printf("%-22s %15.2fx %6s %8s %15.2fx %18.2fx\n", set.c_str(), ratio(gif, ours), goal, verdict, ratio(gif, reference),
                    ratio(reference, ours));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    bench::MedianReporter reporter;
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    PrintRatios(reporter);
    return 0;
}
