// Pictures in the SDL driver's windows.
#include "platform/backend/sdl/presenter.h"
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
    if (!s) return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
}

}  // namespace

void Presenter::Open(SDL_Window* window, const Video& video)
{
    m_window = window;
    std::string why;
    if (video.x11 && !m_x11.Open(window, why)) {
        VTRACE(trace::Window, "X11Present").Str("warn", why).Bool("result", false);
    }
    if (video.wayland) {
        m_picture = std::make_unique<WaylandSurface>();
        if (!m_picture->Attach(window)) m_picture.reset();
    }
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
    if (m_x11.IsOpen()) return m_x11.Present(pixels, stride, w, h, x, y, rects, count);
    if (m_picture) return m_picture->Present(pixels, stride, w, h, rects, count) ? count : -1;
    if (!m_window) return -1;
    SDL_Surface* s = SDL_GetWindowSurface(m_window);
    if (!s) return -1;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    std::vector<SDL_Rect> shown;
    shown.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        // The screen lies at (x, y) of the window.
        const backend::Rect& r = rects[i];
        int l = std::max(r.left, -x), t = std::max(r.top, -y);
        int rr = std::min(r.right, s->w - x), b = std::min(r.bottom, s->h - y);
        if (l >= rr || t >= b) continue;
        const uint32_t* src = pixels + static_cast<size_t>(t) * static_cast<size_t>(stride) + l;
        auto* dst = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(t + y) * static_cast<size_t>(s->pitch) +
                    static_cast<size_t>(l + x) * s->format->BytesPerPixel;
        SDL_ConvertPixels(rr - l, b - t, SDL_PIXELFORMAT_RGB888, src, stride * 4, s->format->format, dst, s->pitch);
        shown.push_back({l + x, t + y, rr - l, b - t});
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (!shown.empty()) SDL_UpdateWindowSurfaceRects(m_window, shown.data(), static_cast<int>(shown.size()));
    return static_cast<int>(shown.size());
}

void Presenter::Clear()
{
    if (m_x11.IsOpen()) m_x11.Clear();
    else if (m_window) FillBlack(m_window);
}

void CoverPicture::Paint(SDL_Window* window, const Video& video)
{
    if (video.wayland) {
        if (!m_wayland) {
            m_wayland = std::make_shared<WaylandSurface>();
            if (!m_wayland->Attach(window)) m_wayland.reset();
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (m_wayland && m_wayland->ShowBlack(w, h)) return;
    }
    FillBlack(window);
}

}  // namespace sdl
