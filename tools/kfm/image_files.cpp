// WriteBmp, WritePng, ReadPng, LooksLikePng, LooksLikeGif.
#include "tools/kfm/image_files.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace kfm {

namespace {

// Moves pictures between memory and BMP or PNG files, and tells PNG and GIF files by their first
// bytes. The BMP writer puts a file header before the bitmap's own block. The PNG work is split in
// two: the inner functions talk to libpng and come back with NULL or a message, while the outer
// ones open and close the file and turn the message into a Problem. The split matters because
// libpng reports errors by longjmp, which must not pass over C++ objects that need destroying.
constexpr WORD kBmpType = 0x4D42;  // "BM"

Problem CannotWrite(const std::string& path, const char* why) { return Problem{"cannot-write", path, std::string("cannot write: ") + why}; }

// libpng's errors: the message into the error pointer's 256 bytes, then
// back to the setjmp.
void ErrorToMessage(png_structp p, png_const_charp m)
{
    // The caller's buffer must hold 256 bytes; a longer message is cut. libpng requires that an
    // error handler never return, hence the jump.
    std::snprintf(static_cast<char*>(png_get_error_ptr(p)), 256, "%s", m);
    png_longjmp(p, 1);
}

// libpng's part, free of C++ objects that a longjmp would skip. Returns
// NULL or libpng's message.
const char* PngFile(FILE* f, const CDib& dib, const CColorTable& colors)
{
    // Static, so that the pointer given back outlives the call; a later failure writes over it.
    static char message[256];
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, ErrorToMessage, nullptr);
    if (!png) return "libpng could not start";
    png_infop info = png_create_info_struct(png);
    // An error in any libpng call below comes back here with setjmp giving non-zero. png and info
    // are set before it and not changed until they are destroyed, so both still hold after the
    // jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return message;
    }
    png_init_io(png, f);
    const BITMAPINFOHEADER& h = *dib.m_pInfo;
    int depth = h.biBitCount;
    png_set_IHDR(png, info, static_cast<png_uint_32>(h.biWidth), static_cast<png_uint_32>(h.biHeight), depth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    // A PNG palette may not have more colours than the depth can number: at depth 4, a table of
    // 200 entries is cut to 16.
    int n = colors.m_nEntries < (1 << depth) ? colors.m_nEntries : (1 << depth);
    for (int i = 0; i < n; i++) palette[i] = {colors.m_pEntries[i].red, colors.m_pEntries[i].green, colors.m_pEntries[i].blue};
    png_set_PLTE(png, info, palette, n);
    png_write_info(png, info);
    // The bitmap's rows are bottom-up, and like a PNG's hold the leftmost
    // pixel in the most significant bits.
    LONG stride = ((depth * h.biWidth + 31) & ~31) / 8;
    // libpng takes only the bytes it needs from each row and leaves the padding: 33 pixels of 1
    // bit fill 5 bytes of an 8-byte stride.
    for (LONG y = 0; y < h.biHeight; y++) png_write_row(png, dib.m_pBits + (h.biHeight - 1 - y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}

// An RGB picture into an open file; NULL or libpng's message.
const char* PngRgbFile(FILE* f, const RgbPicture& picture, char* message)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, ErrorToMessage, nullptr);
    if (!png) return "libpng could not start";
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        // The message lies in the caller's buffer, but the pointer to it is fetched from png and
        // so must be read before png is destroyed.
        const char* failure = static_cast<const char*>(png_get_error_ptr(png));
        png_destroy_write_struct(&png, &info);
        return failure;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The pixels are handed over as they lie in memory, one row of width x 3 bytes at a time.
    for (int y = 0; y < picture.height; y++)
        png_write_row(png, reinterpret_cast<png_const_bytep>(picture.pixels.data() + static_cast<size_t>(y) * picture.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}
// A padded Rgb would put stray bytes between the colours of each row.
static_assert(sizeof(Rgb) == 3, "written as PNG RGB rows");

// What libpng reads, kept outside the function that calls setjmp so that
// a longjmp skips no C++ object.
struct PngRaw {
    char message[256] = "";
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool indexed = false;
    std::vector<png_color> plte;
    // Alpha for the first palette entries; it may be shorter than plte, and the entries it does
    // not reach are opaque.
    std::vector<png_byte> trns;
    std::vector<png_byte> bytes;  // the rows: 1 byte per pixel when indexed, else RGBA
    // These point into bytes, which must not be resized once they are set.
    std::vector<png_bytep> rows;
};

constexpr png_uint_32 kLargestSide = 32767;           // a film's frames are no larger
constexpr uint64_t kLargestPicture = 64ull << 20;     // pixels

const char* PngReadFile(FILE* f, PngRaw* raw)
{
    // Warnings go to a function that does nothing, so a file libpng only complains about is still
    // read.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, raw->message, ErrorToMessage,
                                             [](png_structp, png_const_charp) {});
    if (!png) return "libpng could not start";
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return raw->message;
    }
    png_init_io(png, f);
    // Set before the header is read, so that too large a side is refused there and then.
    png_set_user_limits(png, kLargestSide, kLargestSide);
    png_read_info(png, info);
    raw->width = png_get_image_width(png, info);
    raw->height = png_get_image_height(png, info);
    // Each side may pass while the area does not, so the area is checked before memory is taken
    // for the rows. png_error leaves by the setjmp above.
    if (static_cast<uint64_t>(raw->width) * raw->height > kLargestPicture) png_error(png, "picture too large");
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        raw->indexed = true;
        png_colorp colors = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &colors, &n)) raw->plte.assign(colors, colors + n);
        png_bytep alpha = nullptr;
        int nAlpha = 0;
        if (png_get_tRNS(png, info, &alpha, &nAlpha, nullptr) && alpha) raw->trns.assign(alpha, alpha + nAlpha);
        // Pixels of 1, 2 or 4 bits are spread to a byte each, keeping their palette values;
        // ReadPng relies on one byte per pixel.
        png_set_packing(png);
    } else {
        // The steps in this branch bring every other kind of PNG to 8-bit RGBA. A 16-bit grey
        // picture, for example, is scaled to 8 bits, its grey is repeated as red, green and blue,
        // and 255 is added as alpha.
        if (bitDepth == 16) png_set_scale_16(png);
        if (!(colorType & PNG_COLOR_MASK_COLOR) && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
            alpha = true;
        }
        if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        // Only pictures without alpha of their own get the filler; either way a pixel ends up 4
        // bytes long.
        if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size is asked for after the update, because the conversions change it: 10 palette
    // pixels of 4 bits take 5 bytes in the file but 10 here.
    size_t rowBytes = png_get_rowbytes(png, info);
    raw->bytes.resize(rowBytes * raw->height);
    raw->rows.resize(raw->height);
    for (png_uint_32 y = 0; y < raw->height; y++) raw->rows[y] = raw->bytes.data() + y * rowBytes;
    png_read_image(png, raw->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
}

bool StartsWith(const std::string& path, const char* magic, size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    // A file that is missing or shorter than n leaves the stream failed, so the answer is false
    // and not an error.
    return in && head.compare(0, n, magic, n) == 0;
}

}  // namespace

Status WriteBmp(const std::string& path, const CDib& dib)
{
    // The global block already holds the header, colours and pixels in the order a BMP file wants
    // them, so it is written in one piece.
    DWORD blockBytes = GlobalSize(dib.m_hDib);
    BITMAPFILEHEADER fh;
    fh.bfType = kBmpType;
    fh.bfSize = static_cast<DWORD>(sizeof fh) + blockBytes;
    fh.bfReserved1 = 0;
    fh.bfReserved2 = 0;
    // The pixels' distance from the start of the file: with a 40-byte header and 16 colours of 4
    // bytes it is 14 + 40 + 64 = 118.
    fh.bfOffBits = static_cast<DWORD>(sizeof fh + (dib.m_pBits - reinterpret_cast<const BYTE*>(dib.m_pInfo)));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(dib.m_pInfo), blockBytes);
    // Closing flushes what is still buffered, so the stream is tested only afterwards; a full disk
    // may show up no sooner.
    out.close();
    if (!out) return CannotWrite(path, std::strerror(errno));
    return Ok();
}

Status WritePng(const std::string& path, const CDib& dib, const CColorTable& colors)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return CannotWrite(path, std::strerror(errno));
    const char* failure = PngFile(f, dib, colors);
    // The file is closed before either failure is looked at, and libpng's message wins when both
    // went wrong.
    bool closed = std::fclose(f) == 0;
    if (failure) return CannotWrite(path, failure);
    if (!closed) return CannotWrite(path, std::strerror(errno));
    return Ok();
}

Status WritePng(const std::string& path, const RgbPicture& picture)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return CannotWrite(path, std::strerror(errno));
    char message[256] = "";
    const char* failure = PngRgbFile(f, picture, message);
    bool closed = std::fclose(f) == 0;
    if (failure) return CannotWrite(path, failure);
    if (!closed) return CannotWrite(path, std::strerror(errno));
    return Ok();
}

Result<Picture> ReadPng(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Problem{"cannot-open", path, std::string("cannot open: ") + std::strerror(errno)};
    // Declared outside PngReadFile, so its vectors are still released normally when libpng jumps
    // out of there.
    PngRaw raw;
    const char* failure = PngReadFile(f, &raw);
    std::fclose(f);
    if (failure) return Problem{"bad-image", path, std::string("not a readable PNG file: ") + failure};

    Picture p;
    p.width = static_cast<int>(raw.width);
    p.height = static_cast<int>(raw.height);
    size_t count = static_cast<size_t>(p.width) * p.height;
    p.pixels.resize(count);
    // An indexed picture keeps its palette and indices and also gets full colours in pixels; any
    // other kind fills only pixels.
    if (raw.indexed) {
        for (size_t i = 0; i < raw.plte.size(); i++)
            p.palette.push_back({raw.plte[i].red, raw.plte[i].green, raw.plte[i].blue,
                                 i < raw.trns.size() ? raw.trns[i] : png_byte(255)});
        p.indices.assign(raw.bytes.begin(), raw.bytes.end());
        for (size_t i = 0; i < count; i++) {
            // The index is checked before it is used. With a palette of 4, value 3 passes and 4
            // refuses the whole file.
            if (p.indices[i] >= p.palette.size())
                return Problem{"bad-image", path, "pixel value " + std::to_string(p.indices[i]) +
                                                      " lies beyond the palette of " +
                                                      std::to_string(p.palette.size()) + " colours"};
            p.pixels[i] = p.palette[p.indices[i]];
        }
    } else {
        // The copy depends on Rgba being 4 bytes in the order red, green, blue, alpha, as libpng
        // left them.
        std::memcpy(p.pixels.data(), raw.bytes.data(), count * sizeof(Rgba));
    }
    return p;
}

bool LooksLikePng(const std::string& path) { return StartsWith(path, "\x89PNG\r\n\x1a\n", 8); }

// Four bytes are enough to match both GIF87a and GIF89a.
bool LooksLikeGif(const std::string& path) { return StartsWith(path, "GIF8", 4); }

std::string HexColour(const Rgb& c)
{
    // Room for the sign, six digits and the closing null: 255, 128, 0 gives #FF8000.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

}  // namespace kfm
