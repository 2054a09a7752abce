// Pictures in the SDL driver's windows.
#include "platform/backend/sdl/presenter.h"
#include "platform/backend/display_scale.h"
#include "platform/backend/sdl/x11_window.h"
#include "platform/trace/trace.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sdl {

namespace {

// All of the window black, through SDL's window surface.
void FillBlack(SDL_Window* window)
{
    SDL_Surface* s = SDL_GetWindowSurface(window);
    // Without a surface the window stays as it is, and the caller isn't told.
    if (!s) return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
}

}  // namespace

// At a scale, what the screen's blocks leave of the window is black from
// the start.
void Presenter::Open(SDL_Window* window, const Video& video, const Scale& scale)
{
    m_window = window;
    m_scale = scale;
    std::string why;
    // A failed open is only traced: m_x11 then isn't open, and Present falls through to SDL's
    // window surface.
    if (video.x11 && !m_x11.Open(window, why)) {
        VTRACE(trace::Window, "X11Present").Str("warn", why).Bool("result", false);
    }
    if (video.wayland) {
        m_picture = std::make_unique<WaylandSurface>();
        // A picture that cannot attach is dropped, since a non-null m_picture is what sends
        // Present and Clear down the Wayland path.
        if (!m_picture->Attach(window, true)) m_picture.reset();
    }
    // This comes last because Clear chooses its way by what was opened above.
    if (scale.factor > 1) Clear();
}

void Presenter::Stop()
{
    m_x11.Close();
    m_window = nullptr;
}

void Presenter::Close()
{
    Stop();
    m_picture.reset();
}

int Presenter::Present(const uint32_t* pixels, int stride, int w, int h, int x, int y, const backend::Rect* rects, int count)
{
    if (m_x11.IsOpen()) return m_x11.Present(pixels, stride, w, h, x, y, rects, count, m_scale.factor);
    if (m_picture) {
        // The buffers are the window's device pixels.
        int ww = 0, wh = 0;
        // SDL gives the size in its own units, so it is multiplied by the unit: 960 × 540 at unit
        // 2 makes buffers of 1920 × 1080.
        if (m_window) SDL_GetWindowSize(m_window, &ww, &wh);
        WaylandSurface::Scaled scaled{m_scale.factor, m_scale.unit, ww * m_scale.unit, wh * m_scale.unit};
        return m_picture->Present(pixels, stride, w, h, rects, count, scaled) ? count : -1;
    }
    if (!m_window) return -1;
    return PresentSurface(pixels, stride, x, y, rects, count);
}

// SDL's window surface, in the window's pixels; at a scale each rectangle
// is enlarged into a copy first.
int Presenter::PresentSurface(const uint32_t* pixels, int stride, int x, int y, const backend::Rect* rects, int count)
{
    // Fetched anew at each call, because SDL invalidates the surface when the window changes size.
    SDL_Surface* s = SDL_GetWindowSurface(m_window);
    if (!s) return -1;
    const int f = m_scale.factor;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    std::vector<SDL_Rect> shown;
    shown.reserve(static_cast<size_t>(count));
    std::vector<uint32_t> big;
    for (int i = 0; i < count; i++) {
        // The screen lies at (x, y) of the window.
        const backend::Rect& r = rects[i];
        // Edges are in enlarged pixels from the screen's origin, clipped to the window. With f =
        // 2, x = -10 and r.left = 3, the left edge 6 becomes 10, which is column 0 of the window.
        int l = std::max(r.left * f, -x), t = std::max(r.top * f, -y);
        int rr = std::min(r.right * f, s->w - x), b = std::min(r.bottom * f, s->h - y);
        if (l >= rr || t >= b) continue;
        const uint32_t* src = pixels + static_cast<size_t>(t) * static_cast<size_t>(stride) + l;
        int srcStride = stride;
        // The whole rectangle is enlarged, not just its visible part, because clipping can cut
        // through a block. src then skips what was clipped: with f = 3, r.left = 4 and l = 14, it
        // starts 14 - 12 = 2 pixels into the row.
        if (f > 1) {
            const int bw = (r.right - r.left) * f;
            big.resize(static_cast<size_t>(bw) * static_cast<size_t>((r.bottom - r.top) * f));
            backend::ScalePixels(pixels + static_cast<size_t>(r.top) * static_cast<size_t>(stride) + r.left, static_cast<size_t>(stride),
                                 r.right - r.left, r.bottom - r.top, f, big.data(), static_cast<size_t>(bw));
            src = big.data() + static_cast<size_t>(t - r.top * f) * static_cast<size_t>(bw) + (l - r.left * f);
            srcStride = bw;
        }
        auto* dst = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(t + y) * static_cast<size_t>(s->pitch) +
                    static_cast<size_t>(l + x) * s->format->BytesPerPixel;
        // The source pitch is in bytes, hence four for each pixel; the conversion also fits
        // surfaces of another pixel format.
        SDL_ConvertPixels(rr - l, b - t, SDL_PIXELFORMAT_RGB888, src, srcStride * 4, s->format->format, dst, s->pitch);
        shown.push_back({l + x, t + y, rr - l, b - t});
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    // When every rectangle is clipped away the result is 0, not the -1 of a failure.
    if (!shown.empty()) SDL_UpdateWindowSurfaceRects(m_window, shown.data(), static_cast<int>(shown.size()));
    return static_cast<int>(shown.size());
}

// A Wayland picture's buffers are black where nothing was drawn.
void Presenter::Clear()
{
    if (m_x11.IsOpen()) m_x11.Clear();
    else if (m_window && !m_picture) FillBlack(m_window);
}

void CoverPicture::Paint(SDL_Window* window, const Video& video)
{
    if (video.x11) {
        PaintBlackByServer(window);
        return;
    }
    if (video.wayland) {
        // Attaching is tried once only; after a failure each later paint goes to FillBlack.
        if (!m_wayland && !m_tried) {
            m_tried = true;
            m_wayland = std::make_shared<WaylandSurface>();
            if (!m_wayland->Attach(window, false)) m_wayland.reset();
        }
        // The size is read at each paint, so the black follows a resized window.
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (m_wayland && m_wayland->ShowBlack(w, h)) return;
    }
    FillBlack(window);
}

}  // namespace sdl
