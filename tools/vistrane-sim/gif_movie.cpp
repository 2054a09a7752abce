// The simulator's animated GIF, written with giflib.
#include "tools/vistrane-sim/gif_movie.h"

#include <gif_lib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace sim {

namespace {

// Frames are written one call late, because a GIF stores a frame's delay ahead of its image and
// the delay is known only when the next frame comes. AddFrame finds the rectangle that changed,
// writes the frame held back before and holds the new one; Close writes the last. Each frame
// written gets a colour map of its own from IndexPixels. Open has to succeed first, since it sets
// the size and the picture that frames are compared with.
std::string GifError(int code)
{
    const char* text = GifErrorString(code);
    return text ? text : "GIF error " + std::to_string(code);
}

// The colour map of a rectangle's pixels and each pixel's index into it:
// exact for 256 colours or fewer, otherwise giflib's quantizer.
bool IndexPixels(const std::vector<uint32_t>& pixels, int width, int height, std::vector<GifColorType>* colors,
                 std::vector<GifByteType>* indexes)
{
    std::unordered_map<uint32_t, int> seen;
    indexes->resize(pixels.size());
    bool tooMany = false;
    for (size_t i = 0; i < pixels.size() && !tooMany; i++) {
        auto it = seen.find(pixels[i]);
        if (it == seen.end()) {
            // The 257th different colour ends the scan; the indexes set so far are then
            // overwritten by the quantizer.
            tooMany = seen.size() == 256;
            if (tooMany) break;
            it = seen.emplace(pixels[i], static_cast<int>(seen.size())).first;
        }
        (*indexes)[i] = static_cast<GifByteType>(it->second);
    }
    if (!tooMany) {
        colors->assign(seen.size(), GifColorType{});
        for (const auto& [rgb, index] : seen)
            (*colors)[static_cast<size_t>(index)] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                                                     static_cast<GifByteType>(rgb)};
        return true;
    }
    std::vector<GifByteType> r(pixels.size()), g(pixels.size()), b(pixels.size());
    for (size_t i = 0; i < pixels.size(); i++) {
        r[i] = static_cast<GifByteType>(pixels[i] >> 16);
        g[i] = static_cast<GifByteType>(pixels[i] >> 8);
        b[i] = static_cast<GifByteType>(pixels[i]);
    }
    // Goes in as the most colours allowed and comes back as the number in the map, to which the
    // map is cut below.
    int count = 256;
    colors->assign(256, GifColorType{});
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &count, r.data(), g.data(), b.data(),
                          indexes->data(), colors->data()) != GIF_OK)
        return false;
    colors->resize(static_cast<size_t>(count));
    return true;
}

}  // namespace

GifMovie::~GifMovie()
{
    // Reached with a file still open only when Close was not called; a frame still held back is
    // then not written.
    if (m_gif) {
        int code = 0;
        EGifCloseFile(m_gif, &code);
    }
}

bool GifMovie::Open(const std::string& path, int width, int height, std::string* error)
{
    // Created as other files are, for the umask to decide.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = path + ": cannot be written";
        return false;
    }
    int code = 0;
    m_gif = EGifOpenFileHandle(fd, &code);
    if (!m_gif) {
        // Without a giflib handle the descriptor is still ours to close; afterwards EGifCloseFile
        // closes it too.
        close(fd);
        *error = path + ": " + GifError(code);
        return false;
    }
    m_path = path;
    m_width = width;
    m_height = height;
    // Set before the screen descriptor, since the file's header with the version is written along
    // with it. No global colour map is given there, as the frames bring their own.
    EGifSetGifVersion(m_gif, true);
    if (EGifPutScreenDesc(m_gif, width, height, 8, 0, nullptr) != GIF_OK) {
        *error = path + ": " + GifError(m_gif->Error);
        return false;
    }
    // Played in a loop.
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0") != GIF_OK || EGifPutExtensionBlock(m_gif, 3, kLoop) != GIF_OK ||
        EGifPutExtensionTrailer(m_gif) != GIF_OK) {
        *error = path + ": " + GifError(m_gif->Error);
        return false;
    }
    m_last.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return true;
}

bool GifMovie::AddFrame(const uint32_t* pixels, uint32_t atMs, std::string* error)
{
    // The rectangle that differs from what is shown (all of it at first).
    int left = m_width, top = m_height, right = 0, bottom = 0;
    // The rectangle starts inside out, so the first row that differs sets all its sides, and left
    // >= right afterwards means that none did.
    for (int y = 0; y < m_height; y++) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        const uint32_t* was = m_last.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        if (m_haveFrame && std::memcmp(row, was, static_cast<size_t>(m_width) * sizeof(uint32_t)) == 0) continue;
        int x0 = 0, x1 = m_width;
        // The two scans need no bound, because memcmp has just shown that some pixel differs. In a
        // row that differs at 3 and 6 they stop at x0 = 3 and x1 = 7.
        if (m_haveFrame) {
            while (row[x0] == was[x0]) x0++;
            while (row[x1 - 1] == was[x1 - 1]) x1--;
        }
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (m_haveFrame && left >= right) {
        // Nothing changed: a frame all the same, of one pixel as it was.
        left = top = 0;
        right = bottom = 1;
    }

    // Has to come before m_pending is filled again. If it fails, m_last too is still as it was.
    if (m_havePending && !WritePending(atMs, error)) return false;
    m_pending.left = left;
    m_pending.top = top;
    m_pending.width = right - left;
    m_pending.height = bottom - top;
    m_pending.atMs = atMs;
    m_pending.pixels.resize(static_cast<size_t>(m_pending.width) * static_cast<size_t>(m_pending.height));
    for (int y = top; y < bottom; y++) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        std::copy(row + left, row + right, m_pending.pixels.begin() + static_cast<ptrdiff_t>(y - top) * m_pending.width);
        // Outside the rectangle m_last already equals the new picture, so copying this part brings
        // it up to date.
        std::copy(row + left, row + right, m_last.begin() + static_cast<ptrdiff_t>(y) * m_width + left);
    }
    m_havePending = true;
    m_haveFrame = true;
    return true;
}

// The frame shows from its time to untilMs. Both are rounded to whole
// centiseconds of the virtual clock, so that rounding does not add up over
// the frames.
bool GifMovie::WritePending(uint32_t untilMs, std::string* error)
{
    // Frames at 0, 33, 66 and 99 ms fall on 0, 3, 7 and 10, giving delays of 3, 4 and 3 that add
    // up to the true length.
    auto centiseconds = [](uint32_t ms) { return (ms + 5) / 10; };
    // The min gives a delay of 0, rather than an unsigned wrap, if untilMs lies before the frame's
    // own time.
    uint32_t delay = centiseconds(untilMs) - std::min(centiseconds(untilMs), centiseconds(m_pending.atMs));
    m_lastDelayCs = delay;

    GraphicsControlBlock gcb{};
    // The picture stays when the next frame comes, which is what lets a frame hold only the
    // rectangle that changed.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    // The format has 16 bits for the delay.
    gcb.DelayTime = static_cast<int>(std::min<uint32_t>(delay, 65535));
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    size_t n = EGifGCBToExtension(&gcb, ext);

    std::vector<GifColorType> colors;
    std::vector<GifByteType> indexes;
    if (!IndexPixels(m_pending.pixels, m_pending.width, m_pending.height, &colors, &indexes)) {
        *error = m_path + ": the colours of a frame could not be reduced";
        return false;
    }
    // A GIF colour map's size is a power of two: 5 colours are padded to 8, and a single one to 2.
    int mapSize = 2;
    while (mapSize < static_cast<int>(colors.size())) mapSize *= 2;
    colors.resize(static_cast<size_t>(mapSize));
    ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
    // The control extension applies to the image that follows it, so it goes first.
    bool ok = map && EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK &&
              EGifPutImageDesc(m_gif, m_pending.left, m_pending.top, m_pending.width, m_pending.height, false, map) == GIF_OK;
    for (int y = 0; ok && y < m_pending.height; y++)
        ok = EGifPutLine(m_gif, indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(m_pending.width), m_pending.width) ==
             GIF_OK;
    // giflib made its own copy for the image, so the map is freed whether or not the writing
    // succeeded.
    GifFreeMapObject(map);
    if (!ok) {
        *error = m_path + ": " + GifError(m_gif->Error);
        return false;
    }
    m_havePending = false;
    return true;
}

bool GifMovie::Close(uint32_t endMs, std::string* error)
{
    // Makes a second Close, or one without a file, harmless.
    if (!m_gif) return true;
    // A run that ended with its last tick shows the last frame as long as
    // the one before.
    if (m_havePending && endMs <= m_pending.atMs) endMs = m_pending.atMs + m_lastDelayCs * 10;
    bool ok = !m_havePending || WritePending(endMs, error);
    int code = 0;
    // The file is closed even when the last frame failed, and the earlier error is then the one
    // kept.
    if (EGifCloseFile(m_gif, &code) != GIF_OK && ok) {
        *error = m_path + ": " + GifError(code);
        ok = false;
    }
    // Cleared even if closing failed, so the destructor does not close the handle again.
    m_gif = nullptr;
    return ok;
}

}  // namespace sim
