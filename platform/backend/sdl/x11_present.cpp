// The program's window on X11, drawn by the backend itself.
#include "platform/backend/sdl/x11_present.h"
#include "platform/backend/display_scale.h"
#include "platform/backend/sdl/x11_window.h"
#include "platform/trace/trace.h"

#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>
#include <X11/extensions/XShm.h>
// Xlib's macro would clash with the trace's Bool().
#undef Bool

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace sdl {

namespace {

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// The layer's pixels are 0x00RRGGBB words in the machine's byte order:
// an image of 32 bits a pixel in that order, on a visual of these masks,
// takes them as they are. SDL gives its windows a direct-colour visual
// where there is one (for gamma ramps), with ramps that leave each value as
// it is, as SDL's own window surface relies on.
constexpr unsigned long kRedMask = 0xFF0000, kGreenMask = 0x00FF00, kBlueMask = 0x0000FF;
constexpr int kNativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// Bits a pixel of the server's pictures of this depth (0: none).
int BitsPerPixel(Display* d, int depth)
{
    int n = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &n);
    int bits = 0;
    for (int i = 0; formats && i < n; i++)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    return bits;
}

// The rectangle within the screen; false when nothing of it is left.
bool Clip(const backend::Rect& r, int w, int h, backend::Rect& out)
{
    out = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
    return out.left < out.right && out.top < out.bottom;
}

// Requests sent on the socket since the server last answered: the 16-bit
// sequence numbers of its answers are widened from what the connection last
// read, so a round trip comes before this many requests have gone unread.
constexpr int64_t kRequestsBetweenSyncs = 1 << 15;

// Whether the server takes shared memory as a descriptor.
bool SharesFd(Display* d)
{
    xcb_connection_t* c = XGetXCBConnection(d);
    const xcb_query_extension_reply_t* ext = c ? xcb_get_extension_data(c, &xcb_shm_id) : nullptr;
    if (!ext || !ext->present) return false;
    xcb_shm_query_version_reply_t* v = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    bool ok = v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2));
    std::free(v);
    return ok;
}

}  // namespace

bool X11Present::Open(SDL_Window* window, std::string& problem)
{
    Close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        problem = "not an X11 window";
        return false;
    }
    Display* d = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!d) {
        problem = "the X display cannot be opened";
        return false;
    }
    TraceErrorsOf(d);
    ClearLastError();
    XWindowAttributes a{};
    Status got = XGetWindowAttributes(d, info.info.x11.window, &a);
    XSync(d, False);
    const Visual* v = a.visual;
    m_format = 0;
    if (!got || LastError() || !v) {
        problem = "the window cannot be read";
    } else if (v->c_class != TrueColor && v->c_class != DirectColor) {
        problem = "the window's pixels are not true colour";
    } else if (a.depth != 24 || v->red_mask != kRedMask || v->green_mask != kGreenMask || v->blue_mask != kBlueMask ||
               BitsPerPixel(d, a.depth) != 32) {
        // Pixels of another kind (16 bits, another order) are converted
        // and go in the requests.
        int bits = BitsPerPixel(d, a.depth);
        m_format = bits == 16 || bits == 32
                       ? SDL_MasksToPixelFormatEnum(bits, static_cast<Uint32>(v->red_mask), static_cast<Uint32>(v->green_mask),
                                                    static_cast<Uint32>(v->blue_mask), 0)
                       : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
        if (m_format == SDL_PIXELFORMAT_UNKNOWN) problem = "the window's pixels are of a kind that cannot be drawn";
        m_bits = bits;
    }
    if (!problem.empty()) {
        ForgetDisplay(d);
        XCloseDisplay(d);
        return false;
    }
    m_display = d;
    m_window = info.info.x11.window;
    m_visual = a.visual;
    m_depth = a.depth;
    XGCValues values{};
    values.graphics_exposures = False;
    m_gc = XCreateGC(d, m_window, GCGraphicsExposures, &values);
    // A shared image is read as it is: in the server's byte order.
    m_shared = !m_format && !m_noShm && XShmQueryExtension(d) && ImageByteOrder(d) == kNativeOrder && SharesFd(d);
    if (m_shared) {
        xcb_connection_t* c = XGetXCBConnection(d);
        m_shmOpcode = xcb_get_extension_data(c, &xcb_shm_id)->major_opcode;
        m_fd = xcb_get_file_descriptor(c);
    }
    m_syncs = 0;
    m_unsynced = 0;
    VTRACE(trace::Window, "X11Present").UInt("xwindow", m_window).Bool("shm", m_shared);
    return true;
}

void X11Present::Close()
{
    if (!m_display) return;
    Display* d = AsDisplay(m_display);
    FreeImage();
    XFreeGC(d, static_cast<GC>(m_gc));
    ForgetDisplay(d);
    XCloseDisplay(d);
    m_display = nullptr;
    m_gc = nullptr;
    m_window = 0;
    m_fd = -1;
    m_owned = false;
}

// The connection calls this when it (Xlib, for any request of ours made
// through it) wants the socket back; nothing of ours is left to send.
void X11Present::GiveBack(void* self) { static_cast<X11Present*>(self)->m_owned = false; }

// The requests go out in one system call, past Xlib and xcb, which would
// ask the socket whether it can be written first and read it afterwards:
// three calls more. The connection lends us its socket for that and counts
// the requests, so that its own keep their sequence numbers.
bool X11Present::SendRaw(const void* requests, size_t bytes, int count)
{
    xcb_connection_t* c = XGetXCBConnection(AsDisplay(m_display));
    if (!m_owned) {
        uint64_t sent = 0;
        if (!xcb_take_socket(c, &X11Present::GiveBack, this, 0, &sent)) return false;
        m_owned = true;
    }
    iovec part{const_cast<void*>(requests), bytes};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t n = sendmsg(m_fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    size_t done = n > 0 ? static_cast<size_t>(n) : 0;
    if (done == bytes || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        // All sent, or the connection is gone (SDL's own finds that out).
        xcb_writev(c, nullptr, 0, static_cast<uint64_t>(count));
    } else {
        // The server is behind: the rest waits until the socket takes it.
        part = {static_cast<char*>(part.iov_base) + done, bytes - done};
        xcb_writev(c, &part, 1, static_cast<uint64_t>(count));
    }
    m_unsynced += count;
    return true;
}

// The screen's pixels are shared with the X server through an anonymous
// memory file that is passed to it on the connection (MIT-SHM 1.2): it has
// no name and no key, so nobody else can reach it (unlike a System V
// segment, which any process of a user it admits can attach), and it goes
// when the last of the two lets go of it, whatever way the saver ends, even
// on a kill. A server without it (an older one, or one on another machine)
// gets plain images instead.
void X11Present::MakeImage(int w, int h, int scale)
{
    Display* d = AsDisplay(m_display);
    m_w = w;
    m_h = h;
    m_scale = scale;
    m_head = 0;
    if (!m_shared) return;  // plain images point at the layer's pixels
    auto* segment = new XShmSegmentInfo{};
    XImage* image = XShmCreateImage(d, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth), ZPixmap, nullptr,
                                    segment, static_cast<unsigned>(w * scale), static_cast<unsigned>(h * scale));
    bool attached = false;
    size_t size = 0;
    void* address = MAP_FAILED;
    if (image && image->bits_per_pixel == 32) {
        size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h * scale);
        int fd = memfd_create("vistrane-screen", MFD_CLOEXEC);
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0)
            address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (address != MAP_FAILED) {
            xcb_connection_t* c = XGetXCBConnection(d);
            segment->shmseg = xcb_generate_id(c);
            segment->shmid = -1;
            segment->shmaddr = image->data = static_cast<char*>(address);
            segment->readOnly = True;
            // The connection sends the descriptor and closes it; the
            // answer tells whether the server could map it.
            xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment->shmseg, fd, 1));
            fd = -1;
            attached = error == nullptr;
            std::free(error);
        }
        if (fd >= 0) close(fd);
        if (!attached && address != MAP_FAILED) munmap(address, size);
    }
    if (!attached) {
        VTRACE(trace::Window, "XShmAttachFd").Str("warn", "no shared image: plain images instead").Int("w", w).Int("h", h);
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        delete segment;
        m_shared = false;
        m_noShm = true;
        return;
    }
    m_image = image;
    m_segment = segment;
    m_capacity = size;
    VTRACE(trace::Window, "XShmAttachFd").Int("w", w).Int("h", h).Bool("result", true);
}

void X11Present::FreeImage()
{
    if (m_segment) {
        auto* segment = static_cast<XShmSegmentInfo*>(m_segment);
        XShmDetach(AsDisplay(m_display), segment);
        XFlush(AsDisplay(m_display));
        munmap(segment->shmaddr, m_capacity);
        delete segment;
        m_segment = nullptr;
    }
    if (m_image) {
        auto* image = static_cast<XImage*>(m_image);
        image->data = nullptr;
        XDestroyImage(image);
        m_image = nullptr;
    }
    m_w = m_h = 0;
    m_scale = 1;
    m_capacity = m_head = 0;
}

int X11Present::Present(const uint32_t* pixels, int stride, int w, int h, int x, int y, const backend::Rect* rects,
                        int count, int scale)
{
    if (!m_display || w <= 0 || h <= 0) return 0;
    Display* d = AsDisplay(m_display);
    scale = std::max(scale, 1);
    if (w != m_w || h != m_h || scale != m_scale || (m_shared && !m_image)) {
        FreeImage();
        MakeImage(w, h, scale);
    }
    w = std::min(w, stride);
    std::vector<backend::Rect>& shown = m_shown;
    shown.clear();
    for (int i = 0; i < count; i++) {
        backend::Rect r;
        if (Clip(rects[i], w, h, r)) shown.push_back(r);
    }
    if (shown.empty()) return 0;
    if (m_shared && PresentShared(pixels, stride, x, y, shown.data(), static_cast<int>(shown.size())))
        return static_cast<int>(shown.size());
    if (m_shared) {
        // The socket could not be had: the segment's copy goes through Xlib.
        PutShared();
    } else if (m_scale > 1 || m_format) {
        PresentPlain(pixels, stride, x, y, shown.data(), static_cast<int>(shown.size()));
    } else {
        // The request carries the pixels, taken from the layer's own rows.
        int bottom = 0;
        for (const backend::Rect& r : shown) bottom = std::max(bottom, r.bottom);
        XImage* image = XCreateImage(d, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), static_cast<unsigned>(stride),
                                     static_cast<unsigned>(bottom), 32, stride * 4);
        if (!image) return 0;
        image->byte_order = kNativeOrder;  // Xlib reorders the bytes for the server if need be
        for (const backend::Rect& r : shown)
            XPutImage(d, m_window, static_cast<GC>(m_gc), image, r.left, r.top, r.left + x, r.top + y,
                      static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
        image->data = nullptr;
        XDestroyImage(image);
    }
    XFlush(d);
    return static_cast<int>(shown.size());
}

// Enlarged, each rectangle goes in a request of its own from a copy.
void X11Present::PresentPlain(const uint32_t* pixels, int stride, int x, int y, const backend::Rect* rects, int count)
{
    Display* d = AsDisplay(m_display);
    const int s = m_scale;
    std::vector<uint32_t> big;
    std::vector<uint8_t> converted;
    for (int i = 0; i < count; i++) {
        const backend::Rect& r = rects[i];
        const int bw = (r.right - r.left) * s, bh = (r.bottom - r.top) * s;
        big.resize(static_cast<size_t>(bw) * static_cast<size_t>(bh));
        backend::ScalePixels(pixels + static_cast<size_t>(r.top) * static_cast<size_t>(stride) + r.left, static_cast<size_t>(stride),
                             r.right - r.left, r.bottom - r.top, s, big.data(), static_cast<size_t>(bw));
        char* data = reinterpret_cast<char*>(big.data());
        int bits = 32, line = bw * 4;
        if (m_format) {
            bits = m_bits;
            line = bw * (bits / 8);
            converted.resize(static_cast<size_t>(line) * static_cast<size_t>(bh));
            SDL_ConvertPixels(bw, bh, SDL_PIXELFORMAT_RGB888, big.data(), bw * 4, m_format, converted.data(), line);
            data = reinterpret_cast<char*>(converted.data());
        }
        XImage* image = XCreateImage(d, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth), ZPixmap, 0, data,
                                     static_cast<unsigned>(bw), static_cast<unsigned>(bh), bits, line);
        if (!image) return;
        image->byte_order = kNativeOrder;
        XPutImage(d, m_window, static_cast<GC>(m_gc), image, 0, 0, r.left * s + x, r.top * s + y, static_cast<unsigned>(bw),
                  static_cast<unsigned>(bh));
        image->data = nullptr;
        XDestroyImage(image);
    }
}

void X11Present::Clear()
{
    if (!m_display) return;
    Display* d = AsDisplay(m_display);
    XSetForeground(d, static_cast<GC>(m_gc), 0);  // black on a visual of these masks
    XFillRectangle(d, m_window, static_cast<GC>(m_gc), 0, 0, 0x7FFF, 0x7FFF);
    XFlush(d);
}

// Each rectangle's rows, packed, in the ring's next free part, and a put of
// an image of the rectangle's size that starts there. Rectangles that
// overlap may add up to more than the screen: their bounding box goes
// instead. False when the requests could not be sent (the parts are
// written and noted in m_puts for PutShared).
bool X11Present::PresentShared(const uint32_t* pixels, int stride, int x, int y, const backend::Rect* rects, int count)
{
    Display* d = AsDisplay(m_display);
    const int s = m_scale;
    auto bytesOf = [s](const backend::Rect& r) {
        return static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top) * 4 * static_cast<size_t>(s * s);
    };
    size_t total = 0;
    backend::Rect box = rects[0];
    for (int i = 0; i < count; i++) {
        total += bytesOf(rects[i]);
        box = {std::min(box.left, rects[i].left), std::min(box.top, rects[i].top), std::max(box.right, rects[i].right),
               std::max(box.bottom, rects[i].bottom)};
    }
    if (total > m_capacity) {
        rects = &box;
        count = 1;
        total = bytesOf(box);
    }
    if (m_head + total > m_capacity || m_unsynced >= kRequestsBetweenSyncs) {
        // Every part of the ring is read once the server has answered.
        XSync(d, False);
        m_unsynced = 0;
        if (m_head + total > m_capacity) {
            m_syncs++;
            m_head = 0;
            VTRACE(trace::Window, "X11PresentRing").Int("syncs", static_cast<int>(m_syncs));
        }
    }
    const auto* whole = static_cast<const XImage*>(m_image);
    const auto* segment = static_cast<const XShmSegmentInfo*>(m_segment);
    m_puts.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        const backend::Rect& r = rects[i];
        const int rw = (r.right - r.left) * s, rh = (r.bottom - r.top) * s;
        char* start = whole->data + m_head;
        const size_t row = static_cast<size_t>(rw) * 4;
        const uint32_t* from = pixels + static_cast<size_t>(r.top) * static_cast<size_t>(stride) + r.left;
        if (s == 1) {
            for (int y = 0; y < rh; y++) std::memcpy(start + static_cast<size_t>(y) * row, from + static_cast<size_t>(y) * stride, row);
        } else {
            backend::ScalePixels(from, static_cast<size_t>(stride), r.right - r.left, r.bottom - r.top, s,
                                 reinterpret_cast<uint32_t*>(start), static_cast<size_t>(rw));
        }
        xcb_shm_put_image_request_t& put = m_puts[static_cast<size_t>(i)];
        put = {};
        put.major_opcode = m_shmOpcode;
        put.minor_opcode = XCB_SHM_PUT_IMAGE;
        put.length = sizeof put / 4;
        put.drawable = static_cast<xcb_drawable_t>(m_window);
        put.gc = static_cast<xcb_gcontext_t>(XGContextFromGC(static_cast<GC>(m_gc)));
        put.total_width = put.src_width = static_cast<uint16_t>(rw);
        put.total_height = put.src_height = static_cast<uint16_t>(rh);
        put.dst_x = static_cast<int16_t>(r.left * s + x);
        put.dst_y = static_cast<int16_t>(r.top * s + y);
        put.depth = static_cast<uint8_t>(m_depth);
        put.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
        put.shmseg = static_cast<xcb_shm_seg_t>(segment->shmseg);
        put.offset = static_cast<uint32_t>(m_head);
        m_head += row * static_cast<size_t>(rh);
    }
    return SendRaw(m_puts.data(), m_puts.size() * sizeof(xcb_shm_put_image_request_t), count);
}

// The puts of the last PresentShared, through Xlib.
void X11Present::PutShared()
{
    Display* d = AsDisplay(m_display);
    const auto* whole = static_cast<const XImage*>(m_image);
    for (const xcb_shm_put_image_request_t& put : m_puts) {
        XImage part = *whole;
        part.width = put.total_width;
        part.height = put.total_height;
        part.bytes_per_line = put.total_width * 4;
        part.data = whole->data + put.offset;
        XShmPutImage(d, m_window, static_cast<GC>(m_gc), &part, 0, 0, put.dst_x, put.dst_y, put.src_width, put.src_height, False);
    }
}

}  // namespace sdl
