// ReadGif, WriteGif.
#include "tools/kfm/gif_files.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kfm {

namespace {

constexpr int kLargestSide = 32767;
constexpr uint64_t kLargestPicture = 64ull << 20;  // pixels

Problem GifProblem(const std::string& code, const std::string& path, const std::string& what, int error)
{
    const char* why = GifErrorString(error);
    return Problem{code, path, what + (why ? std::string(": ") + why : std::string())};
}

// Pixel (x, y) of the screen, for a frame's rectangle that may reach
// beyond it.
bool OnScreen(int x, int y, int width, int height) { return x >= 0 && y >= 0 && x < width && y < height; }

}  // namespace

Result<GifAnimation> ReadGif(const std::string& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return GifProblem("bad-image", path, "not a readable GIF file", error);
    if (DGifSlurp(gif) != GIF_OK) {
        Problem p = GifProblem("bad-image", path, "not a readable GIF file", gif->Error);
        DGifCloseFile(gif, &error);
        return p;
    }
    GifAnimation a;
    a.width = gif->SWidth;
    a.height = gif->SHeight;
    if (a.width <= 0 || a.height <= 0 || a.width > kLargestSide || a.height > kLargestSide ||
        static_cast<uint64_t>(a.width) * static_cast<uint64_t>(a.height) > kLargestPicture) {
        DGifCloseFile(gif, &error);
        return Problem{"bad-image", path, "a screen of " + std::to_string(a.width) + " x " + std::to_string(a.height) +
                                              " pixels cannot be a film"};
    }
    size_t count = static_cast<size_t>(a.width) * a.height;
    if (static_cast<uint64_t>(gif->ImageCount) * count > kMostPixelsInAll) {
        Problem p{"too-large", path, std::to_string(gif->ImageCount) + " frames of " + std::to_string(a.width) + " x " +
                                         std::to_string(a.height) + " pixels are more than " +
                                         std::to_string(kMostPixelsInAll) + " pixels in all"};
        DGifCloseFile(gif, &error);
        return p;
    }
    const Rgba clear{0, 0, 0, 0};
    std::vector<Rgba> screen(count, clear);
    for (int n = 0; n < gif->ImageCount; n++) {
        const SavedImage& image = gif->SavedImages[n];
        const GifImageDesc& d = image.ImageDesc;
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, n, &gcb);
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map) {
            DGifCloseFile(gif, &error);
            return Problem{"bad-image", path, "frame " + std::to_string(n) + " has no colours"};
        }
        std::vector<Rgba> before = gcb.DisposalMode == DISPOSE_PREVIOUS ? screen : std::vector<Rgba>();
        for (int y = 0; y < d.Height; y++) {
            for (int x = 0; x < d.Width; x++) {
                int sx = d.Left + x, sy = d.Top + y;
                int v = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                if (v == gcb.TransparentColor || !OnScreen(sx, sy, a.width, a.height)) continue;
                GifColorType c = v < map->ColorCount ? map->Colors[v] : GifColorType{0, 0, 0};
                screen[static_cast<size_t>(sy) * a.width + sx] = {c.Red, c.Green, c.Blue, 255};
            }
        }
        Picture p;
        p.width = a.width;
        p.height = a.height;
        p.pixels = screen;
        a.frames.push_back(std::move(p));
        a.delays.push_back(gcb.DelayTime);
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = 0; y < d.Height; y++)
                for (int x = 0; x < d.Width; x++)
                    if (OnScreen(d.Left + x, d.Top + y, a.width, a.height))
                        screen[static_cast<size_t>(d.Top + y) * a.width + d.Left + x] = clear;
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            screen = std::move(before);
        }
    }
    DGifCloseFile(gif, &error);
    if (a.frames.empty()) return Problem{"bad-image", path, "a GIF file without frames"};
    return a;
}

Status WriteGif(const std::string& path, int width, int height, const std::vector<Rgb>& colors,
                const std::vector<GifFrame>& frames)
{
    int error = 0;
    // Opened here rather than by giflib, which would make the file
    // readable by its owner only.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return Problem{"cannot-write", path, std::string("cannot write: ") + std::strerror(errno)};
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        close(fd);
        return GifProblem("cannot-write", path, "cannot write", error);
    }
    std::vector<GifColorType> table;
    for (const Rgb& c : colors) table.push_back({c.red, c.green, c.blue});
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
    EGifSetGifVersion(gif, true);
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // Loop for ever: the application extension "NETSCAPE2.0", sub-block 1
    // with a loop count of 0.
    static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoopName, kLoopName) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    for (size_t n = 0; ok && n < frames.size(); n++) {
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, frames[n].delay, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        std::vector<GifPixelType> row(static_cast<size_t>(width));
        for (int y = 0; ok && y < height; y++) {
            std::memcpy(row.data(), frames[n].indices.data() + static_cast<size_t>(y) * width, row.size());
            ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
    }
    int writeError = ok ? 0 : gif->Error;
    if (map) GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK && ok) {
        ok = false;
        writeError = error;
    }
    if (!ok) return GifProblem("cannot-write", path, "cannot write", writeError);
    return Ok();
}

}  // namespace kfm
