// Helpers for the film tool's tests: running the real kfm executable, and
// PNG and GIF files written and read with libpng and giflib.
#pragma once

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kfm_test {

// Gives the tests a way to run kfm and to look at image files as plain structs. A test saves a
// film's bytes with Film, passes the returned path to Run, and gets back the exit status with
// copies of both outputs. ReadPng and ReadGifFile turn files into samples and indices that compare
// directly with a film's pixel values, and return a struct of zero size when the file cannot be
// read. WritePngFile and WriteGifFile go the other way, from a struct to a file, and return false
// on failure.
struct Ran {
    int status;
    std::string out;
    std::string err;
};

// A test with a temporary folder that runs kfm with standard output and
// standard error in files (so that standard error is never a terminal).
class KfmTool : public ::testing::Test {
protected:
    // Both outputs go to fixed names in the test's folder, so a film or an output file must not be
    // called stdout or stderr. The result holds copies, so it stays valid after another run.
    Ran Run(const std::vector<std::string>& args)
    {
        std::string outPath = dir.Path("stdout"), errPath = dir.Path("stderr");
        int status = vistrane_test::RunProcess(KFM_PATH, args, outPath, errPath);
        return {status, vistrane_test::ReadFile(outPath), vistrane_test::ReadFile(errPath)};
    }

    // Returns the full path, ready to be an argument. Tests reuse a name from one table row to the
    // next and count on the new bytes replacing the old; an empty image gives an empty file.
    std::string Film(const std::string& name, const std::vector<uint8_t>& image)
    {
        std::string path = dir.Path(name);
        vistrane_test::WriteFile(path, std::string(image.begin(), image.end()));
        return path;
    }

    // Googletest makes a new fixture object for each test, so tests do not see each other's files.
    // Rows within one test do share the folder.
    vistrane_test::TempDir dir;
};

struct Png {
    int width = 0, height = 0, depth = 0, colorType = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> pixels;  // one byte per sample
};

// A file held in memory with a reading position; at stays at or below the size of bytes.
struct PngInput {
    std::string bytes;
    size_t at = 0;
};

// The file's header values as written, and its samples one byte each (a
// palette file: one value per pixel).
inline Png ReadPng(const std::string& path)
{
    // libpng keeps a pointer to this object, so it has to live until the read struct is destroyed.
    PngInput in{vistrane_test::ReadFile(path)};
    Png p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here from whichever call failed. The caller then
    // sees a width of 0 and no pixels.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Png{};
    }
    png_set_read_fn(png, &in, [](png_structp s, png_bytep data, size_t n) {
        auto* src = static_cast<PngInput*>(png_get_io_ptr(s));
        // png_error does not return, so a file that ends early never reaches the copy below.
        if (src->at + n > src->bytes.size()) png_error(s, "short file");
        std::memcpy(data, src->bytes.data() + src->at, n);
        src->at += n;
    });
    png_read_info(png, info);
    p.width = static_cast<int>(png_get_image_width(png, info));
    p.height = static_cast<int>(png_get_image_height(png, info));
    p.depth = png_get_bit_depth(png, info);
    p.colorType = png_get_color_type(png, info);
    // The colours belong to libpng and go away with the info struct, so they are copied out. With
    // no palette in the file, the vector stays empty.
    png_colorp colors;
    int n = 0;
    if (png_get_PLTE(png, info, &colors, &n)) p.palette.assign(colors, colors + n);
    // Spreads pixels of 1, 2 or 4 bits to a byte each without scaling the values. It has to come
    // before png_read_update_info, which brings the row size up to date: 13 pixels of 1 bit take 2
    // bytes before and 13 after. The depth was read earlier because it would now say 8.
    png_set_packing(png);
    png_read_update_info(png, info);
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    size_t samples = row.size() / static_cast<size_t>(p.width) * static_cast<size_t>(p.width);
    for (int y = 0; y < p.height; y++) {
        png_read_row(png, row.data(), nullptr);
        p.pixels.insert(p.pixels.end(), row.begin(), row.begin() + static_cast<ptrdiff_t>(samples));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return p;
}

// A PNG of any type. samples: per pixel, one value per channel (a palette
// file: the pixel value), up to 2^bitDepth - 1.
struct PngSpec {
    // Palette, alpha and interlacing may be left out. The samples run row by row from the top and
    // must number width * height * Channels(type), since WritePngFile indexes them on that basis.
    PngSpec(int w, int h, int type, int depth, std::vector<uint16_t> s, std::vector<png_color> p = {},
            std::vector<png_byte> t = {}, bool i = false)
        : width(w), height(h), colorType(type), bitDepth(depth), samples(std::move(s)), palette(std::move(p)),
          trns(std::move(t)), interlaced(i)
    {
    }
    int width, height;
    int colorType;
    int bitDepth;
    std::vector<uint16_t> samples;
    std::vector<png_color> palette;
    std::vector<png_byte> trns;  // palette files: alpha of the first entries
    bool interlaced;
};

// Samples per pixel. A palette file falls to the default: one index per pixel.
inline int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// Returns false if the file cannot be opened, libpng reports an error or closing fails; in the
// last two cases a partial file may remain.
inline bool WritePngFile(const std::string& path, const PngSpec& s)
{
    int channels = Channels(s.colorType);
    // Rows as libpng takes them: packed below 8 bits, big-endian at 16.
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(s.height));
    for (int y = 0; y < s.height; y++) {
        auto& row = rows[static_cast<size_t>(y)];
        int bits = 0;
        for (int i = 0; i < s.width * channels; i++) {
            uint16_t v = s.samples[static_cast<size_t>(y) * s.width * channels + i];
            if (s.bitDepth == 16) {
                row.push_back(static_cast<png_byte>(v >> 8));
                row.push_back(static_cast<png_byte>(v));
            } else if (s.bitDepth == 8) {
                row.push_back(static_cast<png_byte>(v));
            } else {
                // A new byte starts every 8 bits, and the first pixel takes the highest bits: at
                // depth 4, the values 3 and 10 become 3 << 4 | 10 = 58. The count restarts with
                // each row, so rows begin on a byte. A value too large for the depth would spill
                // into its neighbour.
                if (bits % 8 == 0) row.push_back(0);
                row.back() = static_cast<png_byte>(row.back() | v << (8 - s.bitDepth - bits % 8));
                bits += s.bitDepth;
            }
        }
    }
    // These point into rows, which must stay unchanged until png_write_png is done.
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colorType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    png_set_rows(png, info, pointers.data());
    // Writes the header, all rows (in passes if interlaced) and the end. The identity transform
    // takes the rows as they are, which is why they were packed and put in byte order above.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a full disk may show only here.
    return std::fclose(f) == 0;
}

// The indices run top to bottom, even if the file stores the rows interlaced, and delay is in
// hundredths of a second. ReadGifFile leaves colors and interlaced at their defaults.
struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;
    int delay = 0;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    std::vector<GifColorType> colors;  // a local colour table, or empty
    bool interlaced = false;           // rows stored every 8th from 0, every 8th from 4, every 4th from 2, then the rest
};

struct Gif {
    int width = 0, height = 0;
    std::vector<GifColorType> colors;  // the global colour table
    std::vector<GifImage> images;
    // Filled in by ReadGifFile; WriteGifFile writes no loop extension.
    bool loops = false;  // a NETSCAPE2.0 loop extension with a count of 0
};

// The caller frees the result. giflib makes a map only for a power of two of colours, and gives
// null for other counts.
inline ColorMapObject* MapOf(const std::vector<GifColorType>& colors)
{
    return colors.empty() ? nullptr : GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
}

// After the first failure ok stays false and skips the remaining writes, while the maps are still
// freed and the file still closed.
inline bool WriteGifFile(const std::string& path, const Gif& g)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MapOf(g.colors);
    bool ok = EGifPutScreenDesc(gif, g.width, g.height, 8, 0, global) == GIF_OK;
    for (const GifImage& im : g.images) {
        // The control block applies to the image that follows it, so it goes out before the image
        // descriptor.
        GraphicsControlBlock gcb{im.disposal, false, im.delay, im.transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ColorMapObject* local = MapOf(im.colors);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif, im.left, im.top, im.width, im.height, im.interlaced, local) == GIF_OK;
        std::vector<int> rows;
        // The encoder takes lines in the order they are stored, so interlacing is done here. For
        // 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (im.interlaced ? 4 : 1); pass++)
            for (int y = im.interlaced ? start[pass] : 0; y < im.height; y += im.interlaced ? step[pass] : 1)
                rows.push_back(y);
        for (int y : rows)
            ok = ok && EGifPutLine(gif, const_cast<GifPixelType*>(im.indices.data()) + static_cast<size_t>(y) * im.width,
                                   im.width) == GIF_OK;
        if (local) GifFreeMapObject(local);
        // giflib keeps its own copy of an image's local colour table and
        // does not free the copy of one image when the next comes; free it
        // here, so that the checked builds see no leak.
        if (gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
    }
    if (global) GifFreeMapObject(global);
    // The close stands first in the condition so that it runs even when ok is already false.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

inline Gif ReadGifFile(const std::string& path)
{
    Gif g;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return g;
    // Decodes the whole file and puts interlaced rows back in order. If it fails, the struct stays
    // empty.
    if (DGifSlurp(gif) == GIF_OK) {
        g.width = gif->SWidth;
        g.height = gif->SHeight;
        if (gif->SColorMap) g.colors.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
        for (int n = 0; n < gif->ImageCount; n++) {
            const SavedImage& s = gif->SavedImages[n];
            GifImage im;
            im.left = s.ImageDesc.Left;
            im.top = s.ImageDesc.Top;
            im.width = s.ImageDesc.Width;
            im.height = s.ImageDesc.Height;
            im.indices.assign(s.RasterBits, s.RasterBits + static_cast<size_t>(im.width) * im.height);
            GraphicsControlBlock gcb;
            // Fails for an image without a control block, which then keeps the default delay,
            // disposal and transparency.
            if (DGifSavedExtensionToGCB(gif, n, &gcb) == GIF_OK) {
                im.delay = gcb.DelayTime;
                im.disposal = gcb.DisposalMode;
                im.transparent = gcb.TransparentColor;
            }
            g.images.push_back(std::move(im));
            // giflib attaches extension blocks to the image that follows them, so a loop extension
            // at the start of the file is found with image 0.
            for (int e = 0; e < s.ExtensionBlockCount; e++) {
                const ExtensionBlock& b = s.ExtensionBlocks[e];
                // NETSCAPE2.0, then its sub-block 1, count low, count high.
                if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                    std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < s.ExtensionBlockCount &&
                    s.ExtensionBlocks[e + 1].ByteCount == 3 && s.ExtensionBlocks[e + 1].Bytes[0] == 1 &&
                    s.ExtensionBlocks[e + 1].Bytes[1] == 0 && s.ExtensionBlocks[e + 1].Bytes[2] == 0)
                    g.loops = true;
            }
        }
    }
    DGifCloseFile(gif, &error);
    return g;
}

// The pictures a viewer shows, one per image, as values of the global
// colour table: each image drawn over what the images before it left (after
// their disposal), its transparent pixels letting that picture show. The
// screen starts as value 0. Images with colour tables of their own are not
// composed (none of the tool's GIFs has one): empty then.
inline std::vector<std::vector<uint8_t>> ShownFrames(const Gif& g)
{
    std::vector<std::vector<uint8_t>> shown;
    std::vector<uint8_t> screen(static_cast<size_t>(g.width) * g.height, 0);
    for (const GifImage& im : g.images) {
        if (!im.colors.empty()) return {};
        std::vector<uint8_t> before = screen;
        for (int y = 0; y < im.height; y++)
            for (int x = 0; x < im.width; x++) {
                int sx = im.left + x, sy = im.top + y;
                uint8_t v = im.indices[static_cast<size_t>(y) * im.width + x];
                if (sx >= g.width || sy >= g.height || v == im.transparent) continue;
                screen[static_cast<size_t>(sy) * g.width + sx] = v;
            }
        shown.push_back(screen);
        if (im.disposal == DISPOSE_PREVIOUS) screen = before;
        if (im.disposal == DISPOSE_BACKGROUND)
            for (int y = im.top; y < std::min(g.height, im.top + im.height); y++)
                for (int x = im.left; x < std::min(g.width, im.left + im.width); x++) screen[static_cast<size_t>(y) * g.width + x] = 0;
    }
    return shown;
}

}  // namespace kfm_test
