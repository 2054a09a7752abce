// ScanGif, ReadGifFrames, GifWriter.
#include "tools/kfm/gif_files.h"

#include "tools/kfm/colour_numbers.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kfm {

namespace {

// Reads animated GIF files through giflib and writes them frame by frame. Both readers open a file
// through Open and walk its records in order, carrying a control block from an extension to the
// image after it; ScanGif passes over the pixel data, while ReadGifFrames composes the frames on
// one screen buffer and hands it to a callback. The writer expects Open, then Add for each frame,
// then Finish. What giflib produces gathers in m_out until Flush sends it to the file.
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
    // Both limits are needed: 10000 x 10000 passes the side limit but not the 67,108,864 pixels
    // allowed, which 8192 x 8192 just meets. ReadGifFrames sizes its screen from these numbers.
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
    // block[0] is the length of the sub-block, so the control fields start at block + 1; a shorter
    // block leaves gcb as it was.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) DGifExtensionToGCB(block[0], block + 1, &gcb);
    // The sub-blocks must be read up to their end, where giflib gives a null block; otherwise the
    // next record type would be read from the middle of this extension.
    while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    return true;
}

// What holds for an image with no control extension before it. Both readers go back to it after
// each image, since a control block applies only to the one image that follows it.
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
            // The compressed blocks are fetched raw and dropped, which moves past the image
            // without decoding it. A file cut short inside them still fails here.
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
        // Taking the larger of the start and the clipped end keeps the range from turning
        // negative: on a screen 100 high, a frame 20 high at 90 gives 90 to 100, and one at 120
        // gives 120 to 120, no rows.
        int y0 = std::max(0, d.Top), y1 = std::max(y0, std::min(height, d.Top + d.Height));
        auto eachRow = [&](const std::function<void(uint32_t*, size_t)>& f) {
            for (int y = y0; y < y1; y++) f(screen.data() + static_cast<size_t>(y) * width + x0, static_cast<size_t>(x1 - x0));
        };
        // Saved before any pixel is drawn, as the rows under the frame are overwritten below and
        // needed again after see.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            before.clear();
            eachRow([&](uint32_t* row, size_t count) { before.insert(before.end(), row, row + count); });
        }
        // Rows come in the order stored; an interlaced frame stores every
        // 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        line.resize(static_cast<size_t>(std::max(d.Width, 1)));
        if (d.Width == 0 || d.Height == 0) {
            // No pixels: its code blocks are read through as the scan reads
            // them (giflib's line reader would go on reading into the
            // records after them), and the frame shows the picture as it is.
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) return Unreadable(path, gif);
            while (block)
                if (DGifGetCodeNext(gif, &block) != GIF_OK) return Unreadable(path, gif);
        }
        // Used for interlaced frames only. With a height of 5, row 0 is followed by 8, which is
        // too far, so pass 1 starts at 4, pass 2 at 2 and pass 3 at 1, then 3. The passes together
        // give exactly Height rows, so pass does not go beyond 3.
        int pass = 0, row = 0;
        for (int k = 0; k < d.Height && d.Width > 0; k++) {
            // Each row is decoded even when it lies off the screen, because the rows come from one
            // continuous compressed stream.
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
        // The callback runs between drawing and disposal: it must see the finished frame, while
        // disposal only prepares the screen for the next one.
        Status seen = see(n++, screen.data());
        if (!seen.ok()) return seen;
        // The area goes back to transparent, not to the background colour named in the file.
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

// ---- GifWriter -------------------------------------------------------------

GifWriter::~GifWriter()
{
    if (m_gif) {
        int error = 0;
        EGifCloseFile(m_gif, &error);
    }
    if (m_fd >= 0) close(m_fd);
}

// Leaves the writer closed, so that a later Add or Finish gives a problem and the destructor finds
// nothing to close a second time.
Status GifWriter::Failed(int error)
{
    if (m_gif) {
        int ignored = 0;
        EGifCloseFile(m_gif, &ignored);
        m_gif = nullptr;
    }
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    return GifProblem("cannot-write", m_path, "cannot write", error);
}

Status GifWriter::Open(const std::string& path, int width, int height, const std::vector<Rgb>& colors)
{
    m_path = path;
    m_width = width;
    m_height = height;
    m_colours = static_cast<int>(colors.size());
    // Opened here rather than by giflib, which would make the file
    // readable by its owner only.
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) return Problem{"cannot-write", path, std::string("cannot write: ") + std::strerror(errno)};
    int error = 0;
    // giflib writes into m_out, so that a frame can be encoded two ways
    // and the smaller kept before anything reaches the file.
    m_gif = EGifOpen(&m_out, [](GifFileType* gif, const GifByteType* bytes, int n) {
        // UserData is the address of m_out handed to EGifOpen. Returning n tells giflib that all
        // was taken; errors of the real file come up in Flush.
        auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
        out->insert(out->end(), bytes, bytes + n);
        return n;
    }, &error);
    if (!m_gif) return Failed(error);
    std::vector<GifColorType> table;
    for (const Rgb& c : colors) table.push_back({c.red, c.green, c.blue});
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
    // Set before the screen descriptor, because EGifPutScreenDesc writes the version stamp along
    // with it.
    EGifSetGifVersion(m_gif, true);
    bool ok = map && EGifPutScreenDesc(m_gif, width, height, 8, 0, map) == GIF_OK;
    if (map) GifFreeMapObject(map);
    // Loop for ever: the application extension "NETSCAPE2.0", sub-block 1
    // with a loop count of 0.
    static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(m_gif, sizeof kLoopName, kLoopName) == GIF_OK &&
         EGifPutExtensionBlock(m_gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(m_gif) == GIF_OK;
    if (!ok) return Failed(m_gif->Error);
    m_shown.assign(static_cast<size_t>(width) * height, 0);
    return Flush();
}

// Appends one frame to m_out: control extension, descriptor, then rows. pixels is packed to the
// rectangle, r.width values per row, not to the screen's width. On false the reason is in
// m_gif->Error.
bool GifWriter::PutImage(const Rect& r, const std::vector<uint8_t>& pixels, int delay, int transparent)
{
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, delay, transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
        EGifPutImageDesc(m_gif, r.left, r.top, r.width, r.height, false, nullptr) != GIF_OK)
        return false;
    std::vector<GifPixelType> row(static_cast<size_t>(r.width));
    for (int y = 0; y < r.height; y++) {
        std::memcpy(row.data(), pixels.data() + static_cast<size_t>(y) * r.width, row.size());
        if (EGifPutLine(m_gif, row.data(), r.width) != GIF_OK) return false;
    }
    return true;
}

// indices must hold m_width x m_height values. The changed rectangle is encoded opaque, then again
// with its unchanged pixels transparent where a colour value is free, and the shorter encoding is
// flushed.
Status GifWriter::Add(const std::vector<uint8_t>& indices, int delay)
{
    if (!m_gif) return Problem{"cannot-write", m_path, "cannot write: the file is not open"};
    const size_t width = static_cast<size_t>(m_width);
    auto at = [&](int x, int y) { return static_cast<size_t>(y) * width + static_cast<size_t>(x); };

    // The rectangle that changed: the whole screen for the first frame.
    Rect r{0, 0, m_width, m_height};
    if (m_any) {
        int x0 = m_width, x1 = -1, y0 = m_height, y1 = -1;
        for (int y = 0; y < m_height; y++) {
            const uint8_t* now = indices.data() + at(0, y);
            const uint8_t* before = m_shown.data() + at(0, y);
            // Skipping equal rows also guarantees that the two scans below stop, since the row
            // then has a differing pixel.
            if (std::memcmp(now, before, width) == 0) continue;
            y0 = std::min(y0, y);
            y1 = y;
            int left = 0, right = m_width - 1;
            while (now[left] == before[left]) left++;
            while (now[right] == before[right]) right--;
            x0 = std::min(x0, left);
            x1 = std::max(x1, right);
        }
        // x1 and y1 are inclusive, hence the + 1: changes at x 2 to 5 in row 3 and 4 to 8 in row 7
        // give left 2, top 3, width 7, height 5. With no change x1 is still -1, and one pixel
        // carries the delay.
        r = x1 < 0 ? Rect{0, 0, 1, 1} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    std::vector<uint8_t> opaque, clear;
    std::array<bool, 256> changedValues{};
    size_t unchanged = 0;
    for (int y = r.top; y < r.top + r.height; y++)
        for (int x = r.left; x < r.left + r.width; x++) {
            uint8_t v = indices[at(x, y)];
            opaque.push_back(v);
            // For the first frame m_shown is no real picture, so every pixel counts as changed and
            // unchanged stays 0, which keeps the frame opaque.
            if (m_any && v == m_shown[at(x, y)]) unchanged++;
            else changedValues[v] = true;
        }
    // The lowest value no changed pixel has stands for "unchanged".
    int transparent = NO_TRANSPARENT_COLOR;
    // A value used only by unchanged pixels may be taken, since those are all replaced. With 4
    // colours and changed pixels of 0, 1 and 3 the choice is 2; when they use all 4, the opaque
    // encoding stands.
    for (int v = 0; v < m_colours && unchanged > 0; v++)
        if (!changedValues[static_cast<size_t>(v)]) {
            transparent = v;
            break;
        }

    size_t start = m_out.size();
    if (!PutImage(r, opaque, delay, NO_TRANSPARENT_COLOR)) return Failed(m_gif->Error);
    if (transparent != NO_TRANSPARENT_COLOR) {
        // The opaque bytes are set aside and m_out cut back to start, so the second encoding takes
        // the same place.
        std::vector<uint8_t> first(m_out.begin() + static_cast<ptrdiff_t>(start), m_out.end());
        m_out.resize(start);
        size_t i = 0;
        for (int y = r.top; y < r.top + r.height; y++)
            for (int x = r.left; x < r.left + r.width; x++, i++)
                clear.push_back(indices[at(x, y)] == m_shown[at(x, y)] ? static_cast<uint8_t>(transparent) : opaque[i]);
        if (!PutImage(r, clear, delay, transparent)) return Failed(m_gif->Error);
        // On equal length the transparent encoding stays.
        if (m_out.size() - start > first.size()) {
            m_out.resize(start);
            m_out.insert(m_out.end(), first.begin(), first.end());
        }
    }
    // Only after both encodings, which compare with the old picture. Outside the rectangle the two
    // pictures already agree.
    for (int y = r.top; y < r.top + r.height; y++)
        std::memcpy(m_shown.data() + at(r.left, y), indices.data() + at(r.left, y), static_cast<size_t>(r.width));
    m_any = true;
    return Flush();
}

Status GifWriter::Flush()
{
    size_t done = 0;
    while (done < m_out.size()) {
        ssize_t n = write(m_fd, m_out.data() + done, m_out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Built before Failed, whose close calls may change errno. A write of 0 bytes sets no
            // errno and is told as EIO, which also keeps the loop from running for ever.
            Problem p{"cannot-write", m_path, std::string("cannot write: ") + std::strerror(n < 0 ? errno : EIO)};
            Failed(0);
            return p;
        }
        done += static_cast<size_t>(n);
    }
    m_out.clear();
    return Ok();
}

Status GifWriter::Finish()
{
    if (!m_gif) return Problem{"cannot-write", m_path, "cannot write: the file is not open"};
    int error = 0;
    // Closing adds the trailer through the callback to m_out, so the Flush below must come after
    // it.
    int closed = EGifCloseFile(m_gif, &error);
    m_gif = nullptr;
    if (closed != GIF_OK) return Failed(error);
    Status flushed = Flush();
    if (!flushed.ok()) return flushed;
    int fd = m_fd;
    // Given up before close, so that a failed close is not repeated by the destructor. The result
    // of close is checked because some write errors come up only there.
    m_fd = -1;
    if (close(fd) != 0) return Problem{"cannot-write", m_path, std::string("cannot write: ") + std::strerror(errno)};
    return Ok();
}

}  // namespace kfm
