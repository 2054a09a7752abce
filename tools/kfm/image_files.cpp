// WriteBmp, WritePng.
#include "tools/kfm/image_files.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace kfm {

namespace {

constexpr WORD kBmpType = 0x4D42;  // "BM"

Problem CannotWrite(const std::string& path, const char* why) { return Problem{"cannot-write", path, std::string("cannot write: ") + why}; }

// libpng's part, free of C++ objects that a longjmp would skip. Returns
// NULL or libpng's message.
const char* PngFile(FILE* f, const CDib& dib, const CColorTable& colors)
{
    static char message[256];
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message,
                                              [](png_structp p, png_const_charp m) {
                                                  std::snprintf(static_cast<char*>(png_get_error_ptr(p)), 256, "%s", m);
                                                  png_longjmp(p, 1);
                                              },
                                              nullptr);
    if (!png) return "libpng could not start";
    png_infop info = png_create_info_struct(png);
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
    int n = colors.m_nEntries < (1 << depth) ? colors.m_nEntries : (1 << depth);
    for (int i = 0; i < n; i++) palette[i] = {colors.m_pEntries[i].red, colors.m_pEntries[i].green, colors.m_pEntries[i].blue};
    png_set_PLTE(png, info, palette, n);
    png_write_info(png, info);
    // The bitmap's rows are bottom-up, and like a PNG's hold the leftmost
    // pixel in the most significant bits.
    LONG stride = ((depth * h.biWidth + 31) & ~31) / 8;
    for (LONG y = 0; y < h.biHeight; y++) png_write_row(png, dib.m_pBits + (h.biHeight - 1 - y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}

}  // namespace

Status WriteBmp(const std::string& path, const CDib& dib)
{
    DWORD blockBytes = GlobalSize(dib.m_hDib);
    BITMAPFILEHEADER fh;
    fh.bfType = kBmpType;
    fh.bfSize = static_cast<DWORD>(sizeof fh) + blockBytes;
    fh.bfReserved1 = 0;
    fh.bfReserved2 = 0;
    fh.bfOffBits = static_cast<DWORD>(sizeof fh + (dib.m_pBits - reinterpret_cast<const BYTE*>(dib.m_pInfo)));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(dib.m_pInfo), blockBytes);
    out.close();
    if (!out) return CannotWrite(path, std::strerror(errno));
    return Ok();
}

Status WritePng(const std::string& path, const CDib& dib, const CColorTable& colors)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return CannotWrite(path, std::strerror(errno));
    const char* failure = PngFile(f, dib, colors);
    bool closed = std::fclose(f) == 0;
    if (failure) return CannotWrite(path, failure);
    if (!closed) return CannotWrite(path, std::strerror(errno));
    return Ok();
}

}  // namespace kfm
