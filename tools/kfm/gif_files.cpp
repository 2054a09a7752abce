// ScanGif, ReadGifFrames, WriteGif.
#include "tools/kfm/gif_files.h"

#include "tools/kfm/colour_numbers.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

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

// A GIF opened with giflib, closed on every way out.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

Result<GifPtr> Open(const std::string& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return GifProblem("bad-image", path, "not a readable GIF file", error);
    GifPtr open(gif);
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || gif->SWidth > kLargestSide || gif->SHeight > kLargestSide ||
        static_cast<uint64_t>(gif->SWidth) * static_cast<uint64_t>(gif->SHeight) > kLargestPicture)
        return Problem{"bad-image", path, "a screen of " + std::to_string(gif->SWidth) + " x " +
                                              std::to_string(gif->SHeight) + " pixels cannot be a film"};
    return open;
}

Problem Unreadable(const std::string& path, const GifFileType* gif)
{
    return GifProblem("bad-image", path, "not a readable GIF file", gif->Error);
}

// The graphic control extension, when the extension is one; the others
// are read through and left.
bool ReadExtension(GifFileType* gif, GraphicsControlBlock& gcb)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) DGifExtensionToGCB(block[0], block + 1, &gcb);
    while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    return true;
}

const GraphicsControlBlock kNoControl{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

}  // namespace

Result<GifScan> ScanGif(const std::string& path)
{
    auto opened = Open(path);
    if (!opened.ok()) return opened.problem();
    GifFileType* gif = opened.value().get();
    GifScan scan;
    scan.width = gif->SWidth;
    scan.height = gif->SHeight;
    GraphicsControlBlock gcb = kNoControl;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return Unreadable(path, gif);
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif, gcb)) return Unreadable(path, gif);
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetImageDesc(gif) != GIF_OK || DGifGetCode(gif, &codeSize, &block) != GIF_OK)
                return Unreadable(path, gif);
            while (block)
                if (DGifGetCodeNext(gif, &block) != GIF_OK) return Unreadable(path, gif);
            scan.delays.push_back(gcb.DelayTime);
            gcb = kNoControl;
        }
    }
    if (scan.delays.empty()) return Problem{"bad-image", path, "a GIF file without frames"};
    return scan;
}

Status ReadGifFrames(const std::string& path, ColourNumbers& numbers,
                     const std::function<Status(size_t, const uint32_t*)>& see)
{
    auto opened = Open(path);
    if (!opened.ok()) return opened.problem();
    GifFileType* gif = opened.value().get();
    int width = gif->SWidth, height = gif->SHeight;
    const uint32_t clear = numbers.Number(Rgba{0, 0, 0, 0});
    std::vector<uint32_t> screen(static_cast<size_t>(width) * height, clear);
    // The colour numbers of a table's 256 values; values beyond the table
    // are black.
    auto numbersOf = [&](const ColorMapObject* map) {
        std::vector<uint32_t> table(256);
        for (int v = 0; v < 256; v++) {
            GifColorType c = v < map->ColorCount ? map->Colors[v] : GifColorType{0, 0, 0};
            table[v] = numbers.Number(Rgba{c.Red, c.Green, c.Blue, 255});
        }
        return table;
    };
    std::vector<uint32_t> global = gif->SColorMap ? numbersOf(gif->SColorMap) : std::vector<uint32_t>();
    GraphicsControlBlock gcb = kNoControl;
    std::vector<GifPixelType> line;
    std::vector<uint32_t> before;  // what a frame disposed of as "previous" covered
    for (size_t n = 0;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return Unreadable(path, gif);
        if (type == TERMINATE_RECORD_TYPE) return Ok();
        if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif, gcb)) return Unreadable(path, gif);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return Unreadable(path, gif);
        const GifImageDesc& d = gif->Image;
        std::vector<uint32_t> local;
        if (d.ColorMap) local = numbersOf(d.ColorMap);
        else if (global.empty()) return Problem{"bad-image", path, "frame " + std::to_string(n) + " has no colours"};
        const std::vector<uint32_t>& table = d.ColorMap ? local : global;
        // The part of the frame's rectangle on the screen: none at all for
        // a frame that lies wholly beyond its right or bottom edge.
        int x0 = std::max(0, d.Left), x1 = std::max(x0, std::min(width, d.Left + d.Width));
        int y0 = std::max(0, d.Top), y1 = std::max(y0, std::min(height, d.Top + d.Height));
        auto eachRow = [&](const std::function<void(uint32_t*, size_t)>& f) {
            for (int y = y0; y < y1; y++) f(screen.data() + static_cast<size_t>(y) * width + x0, static_cast<size_t>(x1 - x0));
        };
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            before.clear();
            eachRow([&](uint32_t* row, size_t count) { before.insert(before.end(), row, row + count); });
        }
        // Rows come in the order stored; an interlaced frame stores every
        // 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        line.resize(static_cast<size_t>(std::max(d.Width, 1)));
        int pass = 0, row = 0;
        for (int k = 0; k < d.Height; k++) {
            if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) return Unreadable(path, gif);
            int y = k;
            if (d.Interlace) {
                while (row >= d.Height) row = kStart[++pass];
                y = row;
                row += kStep[pass];
            }
            int sy = d.Top + y;
            if (sy < y0 || sy >= y1) continue;
            uint32_t* out = screen.data() + static_cast<size_t>(sy) * width;
            for (int x = x0; x < x1; x++) {
                int v = line[static_cast<size_t>(x - d.Left)];
                if (v != gcb.TransparentColor) out[x] = table[v];
            }
        }
        Status seen = see(n++, screen.data());
        if (!seen.ok()) return seen;
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            eachRow([&](uint32_t* row, size_t count) { std::fill(row, row + count, clear); });
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            size_t at = 0;
            eachRow([&](uint32_t* row, size_t count) {
                std::copy(before.begin() + static_cast<ptrdiff_t>(at), before.begin() + static_cast<ptrdiff_t>(at + count), row);
                at += count;
            });
        }
        gcb = kNoControl;
    }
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
