/*
 * Draws the benchmark's test frames as one byte per pixel, top row first, for a caller that packs
 * and encodes them. Shapes are painted back to front, so the order of the drawing calls decides
 * what stays visible. The two costly scenes are prepared once and come back as functions that draw
 * frame f from the shared data. Texture and made-up text come from a hash of fixed seeds instead
 * of stored state, so a frame depends on its size and number alone, except for noise, which draws
 * on the caller's generator.
 */
#include "bench/lzw_frames.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

namespace lzw_frames {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A picture of w x h palette indices. Set and Fill drop whatever falls outside, so windows, glyphs
// and limbs may run over the border without a check by the caller.
struct Canvas {
    Canvas(int width, int height, uint8_t background) : w(width), h(height), p(static_cast<size_t>(width) * height, background) {}
    void Set(int x, int y, uint8_t v)
    {
        if (x >= 0 && y >= 0 && x < w && y < h) p[static_cast<size_t>(y) * w + x] = v;
    }
    void Fill(int x0, int y0, int bw, int bh, uint8_t v)
    {
        for (int y = std::max(y0, 0); y < std::min(y0 + bh, h); y++)
            for (int x = std::max(x0, 0); x < std::min(x0 + bw, w); x++) p[static_cast<size_t>(y) * w + x] = v;
    }
    int w, h;
    std::vector<uint8_t> p;
};

// Tests every pixel of the picture by its distance from the centre, so a disc cut by the border
// needs no clipping. The outline is the outer 2 pixels of the radius: the eye in Cartoon, with r =
// 4, keeps its fill only up to a distance of 2.
void Disc(std::vector<uint8_t>& p, int w, int h, double cx, double cy, double r, uint8_t fill, uint8_t outline)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double d = std::hypot(x - cx, y - cy);
            if (d <= r) p[static_cast<size_t>(y) * w + x] = d > r - 2 ? outline : fill;
        }
}

void Box(std::vector<uint8_t>& p, int w, int h, int x0, int y0, int bw, int bh, uint8_t fill, uint8_t outline)
{
    for (int y = y0; y < y0 + bh; y++)
        for (int x = x0; x < x0 + bw; x++) {
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            // Measured from the box's own corners, not the clipped ones, so a box cut by the
            // border shows no outline along the cut. A fence post 5 wide is 2 outline, 1 fill, 2
            // outline.
            bool edge = x < x0 + 2 || y < y0 + 2 || x >= x0 + bw - 2 || y >= y0 + bh - 2;
            p[static_cast<size_t>(y) * w + x] = edge ? outline : fill;
        }
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c)
{
    // Unsigned arithmetic wraps by definition, so the same three numbers give the same value on
    // any platform. The texts and textures rely on that to stay the same from frame to frame.
    uint32_t v = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    return v ^ (v >> 15);
}

// Smooth noise in [0, 1): values on a unit lattice, blended with a
// smoothstep.
double ValueNoise(double x, double y, uint32_t seed)
{
    // floor and not a plain cast, which would round negative coordinates towards zero and put them
    // in the wrong cell.
    double fx = std::floor(x), fy = std::floor(y);
    auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    double tx = x - fx, ty = y - fy;
    // The slope of this curve is 0 at both ends, so neighbouring cells join without a visible
    // crease. 0.25 becomes 0.0625 * 2.5 = 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The top 24 bits of the hash over 2^24, hence never quite 1.
    auto at = [&](int32_t i, int32_t j) { return (Hash(static_cast<uint32_t>(i), static_cast<uint32_t>(j), seed) >> 8) / 16777216.0; };
    double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

double Fractal(double x, double y, uint32_t seed)
{
    // Five layers of ValueNoise, each about twice as fine and half as strong, with seeds from seed
    // to seed + 4. The weights add up to 0.96875, and dividing by that total keeps the result in
    // [0, 1).
    double sum = 0, weight = 0.5, total = 0;
    for (int octave = 0; octave < 5; octave++) {
        sum += weight * ValueNoise(x, y, seed + static_cast<uint32_t>(octave));
        total += weight;
        x *= 2.03;
        y *= 2.03;
        weight *= 0.5;
    }
    return sum / total;
}

// A glyph of 5 x 7 pixels for a character: a few strokes chosen by its code.
bool GlyphPixel(char c, int gx, int gy)
{
    if (c == ' ') return false;
    // The cast to uint8_t gives a character the same shape whether char is signed or not.
    uint32_t bits = Hash(static_cast<uint8_t>(c), 17, 3);
    bool stem = (bits & 1) ? gx == 0 : gx == 4;
    bool bar = gy == static_cast<int>((bits >> 1) % 3) * 3;
    bool bowl = (bits & 8) && gx == (((bits >> 4) & 1) ? 0 : 4) && gy >= 3;
    bool dot = gy == 6 && gx == static_cast<int>((bits >> 5) % 5);
    // Text also asks for column 5, one past the glyph. The bar is the only part that does not test
    // gx itself, so it needs the limit to be false there.
    return stem || (bar && gx < 5) || bowl || dot;
}

// Text from (x, y) in 6 x 10 cells, with a softer colour right of each
// stroke as a screen's smoothed text has it; clipped to [x, right).
void Text(Canvas& c, int x, int y, int right, const std::string& s, uint8_t ink, uint8_t soft)
{
    for (size_t i = 0; i < s.size(); i++) {
        int cx = x + static_cast<int>(i) * 6;
        // A character that does not fit whole is left out, together with all that follow.
        if (cx + 6 > right) break;
        for (int gy = 0; gy < 7; gy++)
            for (int gx = 0; gx < 5; gx++)
                if (GlyphPixel(s[i], gx, gy)) {
                    c.Set(cx + gx, y + gy + 1, ink);
                    // Only where the glyph has no stroke of its own, so ink is never overwritten.
                    // The furthest such pixel is column 5, still inside the cell.
                    if (!GlyphPixel(s[i], gx + 1, gy)) c.Set(cx + gx + 1, y + gy + 1, soft);
                }
    }
}

// Words of made-up text, the same for the same seed.
std::string Line(uint32_t seed, size_t length)
{
    std::string s;
    uint32_t k = 0;
    while (s.size() < length) {
        // Words of 2 to 9 letters. k goes up with every draw, so no two draws hash the same
        // numbers.
        uint32_t word = 2 + Hash(seed, k++, 9) % 8;
        for (uint32_t i = 0; i < word && s.size() < length; i++) s += static_cast<char>('a' + Hash(seed, k++, 5) % 26);
        s += ' ';
    }
    // The last space can make the text one character too long. A shorter length with the same seed
    // gives the beginning of the longer text.
    s.resize(length);
    return s;
}

}  // namespace

std::vector<uint8_t> Cartoon(int w, int h, int f)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p[static_cast<size_t>(y) * w + x] = y < h * 2 / 3 ? 17 : 42;  // sky, ground
    Disc(p, w, h, 40 + 6 * f, 50, 24, 200, 0);                 // sun
    Box(p, w, h, 30 + 9 * f, h * 2 / 3 - 60, 70, 60, 88, 0);    // house
    Box(p, w, h, 50 + 9 * f, h * 2 / 3 - 35, 14, 35, 130, 0);   // door
    Disc(p, w, h, 250 - 7 * f, h * 2 / 3 - 20, 18, 155, 0);    // head
    Disc(p, w, h, 243 - 7 * f, h * 2 / 3 - 24, 4, 255, 0);     // eye
    Box(p, w, h, 235 - 7 * f, h * 2 / 3 - 2, 30, 40, 99, 0);    // body
    for (int c = 0; c < 3; c++) Disc(p, w, h, 120 + 70 * c - 3 * f, 30 + 12 * c, 14, 250, 240);  // clouds
    // The posts repeat every 12 pixels and the start moves left from 4 to -7, so going back to 4
    // at every twelfth frame continues the motion without a jump.
    for (int x = 4 - f % 12; x < w; x += 12) Box(p, w, h, x, h * 2 / 3 + 30, 5, 22, 60, 0);    // fence
    Box(p, w, h, 38 + 9 * f, h * 2 / 3 - 52, 12, 12, 230, 0);   // window
    Box(p, w, h, 76 + 9 * f, h * 2 / 3 - 52, 12, 12, 230, 0);   // window
    return p;
}

// Takes one number per pixel from the caller's generator and keeps its low 8 bits. Successive
// calls therefore give different frames, and repeating a frame needs the generator in the same
// state.
std::vector<uint8_t> Noise(int w, int h, std::mt19937& rng)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h);
    for (auto& v : p) v = static_cast<uint8_t>(rng());
    return p;
}

std::vector<uint8_t> Sparse(int w, int h, int f)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h, 0);
    // At 640 x 480 the centre stays within 214 pixels across and 160 down of the middle, so the
    // ball of radius 20 is never cut.
    double cx = w / 2.0 + w / 3.0 * std::sin(f / 5.0), cy = h / 2.0 + h / 3.0 * std::cos(f / 7.0);
    Disc(p, w, h, cx, cy, 20, 200, 255);
    return p;
}

std::vector<uint8_t> LineArt(int w, int h, int f)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h, 0);
    auto ring = [&](double cx, double cy, double r, bool dither) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                double d = std::hypot(x - cx, y - cy);
                // The checkerboard follows the picture's coordinates, not the ring's, so it stands
                // still while the ring moves over it. Its zeros erase what was drawn before, while
                // a ring without dither leaves its inside as it was.
                if (d <= r && d > r - 3) p[static_cast<size_t>(y) * w + x] = 1;
                else if (d <= r - 3 && dither) p[static_cast<size_t>(y) * w + x] = ((x ^ y) & 1) ? 1 : 0;
            }
    };
    ring(120 + 12 * f, 160, 90, true);
    ring(420 - 10 * f, 300, 130, false);
    ring(500, 100 + 8 * f, 60, true);
    // The row is fixed and not clipped, so h must be more than 430.
    for (int x = 0; x < w; x++) p[static_cast<size_t>(430) * w + x] = 1;  // the ground line
    return p;
}

std::function<std::vector<uint8_t>(int)> Photo(int w, int h, int frames)
{
    // One landscape wider and taller than a frame, which the camera pans
    // across (right, and drifting up and down) while the light brightens and
    // fades slowly. Grain changes every frame.
    constexpr double kPan = 0.8, kDrift = 12;
    // Room for the whole pan: 320 x 240 with 380 frames gives 625 x 265. The last frame reads up
    // to column 319 + 303 = 622 and at most row 239 + 24 = 263. Calling the returned function with
    // f below 0 or beyond frames would read outside the scene.
    int sceneW = w + static_cast<int>(kPan * frames) + 1, sceneH = h + 2 * static_cast<int>(kDrift) + 1;
    // Shared, because std::function needs a copyable target and copies should not duplicate the
    // scene.
    auto scene = std::make_shared<std::vector<double>>(static_cast<size_t>(sceneW) * sceneH);
    for (int y = 0; y < sceneH; y++) {
        for (int x = 0; x < sceneW; x++) {
            double sx = x / 70.0, sy = y / 70.0;
            // Depends on x only, and lies between 0.39 and 0.51 of the scene's height.
            double horizon = (0.45 + 0.12 * (Fractal(sx * 0.5, 0, 7) - 0.5)) * sceneH;
            double v = y < horizon ? 0.75 - 0.35 * y / sceneH + 0.2 * Fractal(sx * 0.6, sy * 1.5, 3)  // sky and clouds
                                   : 0.15 + 0.6 * Fractal(sx, sy, 11);                                // fields and trees
            (*scene)[static_cast<size_t>(y) * sceneW + x] = v;
        }
    }
    return [=](int f) {
        int ox = static_cast<int>(kPan * f), oy = static_cast<int>(kDrift + kDrift * std::sin(f / 50.0));
        double light = 0.9 + 0.1 * std::sin(f / 90.0);
        // Seeded from f, so a frame has the same grain whenever and however often it is drawn.
        std::mt19937 grain(static_cast<uint32_t>(f) + 1000);
        std::normal_distribution<double> noise(0.0, 1.2);
        std::vector<double> level(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                level[static_cast<size_t>(y) * w + x] =
                    std::clamp((*scene)[static_cast<size_t>(y + oy) * sceneW + x + ox] * light, 0.0, 1.0) * 255 + noise(grain);
        // Floyd-Steinberg onto the 256 levels.
        std::vector<uint8_t> p(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                size_t i = static_cast<size_t>(y) * w + x;
                double q = std::clamp(std::round(level[i]), 0.0, 255.0);
                p[i] = static_cast<uint8_t>(q);
                // What rounding lost goes to neighbours not yet visited: 100.4 becomes 100, and of
                // the 0.4 the right pixel gets 0.175 and the three below 0.075, 0.125 and 0.025.
                // Shares that would cross the border are dropped.
                double e = level[i] - q;
                if (x + 1 < w) level[i + 1] += e * 7 / 16;
                if (y + 1 < h) {
                    if (x > 0) level[i + w - 1] += e * 3 / 16;
                    level[i + w] += e * 5 / 16;
                    if (x + 1 < w) level[i + w + 1] += e / 16;
                }
            }
        return p;
    };
}

std::function<std::vector<uint8_t>(int)> Screen(int w, int h, int)
{
    // Several names are the first of a range: icons use 20 to 23, inks 30 to 37, terminal inks 40
    // to 45, wallpaper 100 to 131, titles 140 to 147 and the picture 160 to 223. A new shade must
    // stay clear of these.
    enum : uint8_t { kBlack = 0, kPanel = 2, kPage = 4, kSide = 5, kTerm = 6, kWhite = 12, kIcon = 20, kInk = 30,
                     kTermInk = 40, kWallpaper = 100, kTitle = 140, kPicture = 160 };
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The picture in the viewer window: a photograph of 64 shades with grain.
    const int pw = w * 3 / 8, ph = h * 2 / 5;
    auto picture = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(pw) * ph);
    std::mt19937 grain(5);
    for (int y = 0; y < ph; y++)
        for (int x = 0; x < pw; x++) {
            double v = Fractal(x / 40.0, y / 40.0, 21) * 63 + std::uniform_real_distribution<double>(-1.5, 1.5)(grain);
            (*picture)[static_cast<size_t>(y) * pw + x] = static_cast<uint8_t>(kPicture + std::clamp(static_cast<int>(v), 0, 63));
        }

    return [=](int f) {
        Canvas c(w, h, kBlack);
        // The wallpaper: a vertical gradient of 32 shades, dithered.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // Counts in sixteenths of a shade, and the matrix decides the rounding. With h =
                // 421, row 20 gives 24, so matrix values 0, 8, 2, 10 yield shades 1, 2, 1, 2. The
                // last rows would reach 32 without the limit.
                int level = std::min(31, (y * 32 * 16 / h + kBayer[y & 3][x & 3]) / 16);
                c.Set(x, y, static_cast<uint8_t>(kWallpaper + level));
            }
        // A window: a title bar shaded left to right in 8 dithered steps.
        auto window = [&](int x0, int y0, int ww, int wh, const std::string& title, uint8_t body) {
            c.Fill(x0 - 1, y0 - 1, ww + 2, wh + 2, kBlack);
            for (int y = y0; y < y0 + 18; y++)
                for (int x = x0; x < x0 + ww; x++)
                    c.Set(x, y, static_cast<uint8_t>(kTitle + std::min(7, ((x - x0) * 8 * 16 / ww + kBayer[y & 3][x & 3]) / 16)));
            Text(c, x0 + 8, y0 + 4, x0 + ww, title, kWhite, kTitle + 4);
            // wh includes the 18 rows of the title bar, which is why the picture viewer asks for
            // ph + 18.
            c.Fill(x0, y0 + 18, ww, wh - 18, body);
        };
        // The panel, with a clock that changes every 10 frames.
        c.Fill(0, 0, w, 20, kPanel);
        Text(c, 6, 5, w, "applications  places  system", kWhite, kPanel + 1);
        // The minutes run from 10 to 59, so they always have two digits: frame 299 shows 10:39.
        Text(c, w - 60, 5, w, std::to_string(10 + f / 600) + ":" + std::to_string(10 + (f / 10) % 50), kWhite, kPanel + 1);
        for (int i = 0; i < 4; i++) c.Fill(8, 40 + 60 * i, 32, 32, static_cast<uint8_t>(kIcon + i));  // desktop icons

        // A document, scrolled a line every 25 frames, its words in a few
        // colours.
        int wx = 50, wy = 36, ww = w * 9 / 16, wh = h * 2 / 3;
        window(wx, wy, ww, wh, "notes.txt - editor", kPage);
        c.Fill(wx, wy + 18, 80, wh - 18, kSide);
        for (int i = 0; i < 6; i++) Text(c, wx + 6, wy + 26 + 14 * i, wx + 78, Line(900 + i, 12), kInk, kInk + 1);
        int first = f / 25;
        for (int line = 0; wy + 24 + 10 * line + 10 < wy + wh; line++) {
            // Text, length and ink all follow from the line's number in the document, so a line
            // keeps its looks as it scrolls up.
            uint32_t n = static_cast<uint32_t>(first + line);
            auto ink = static_cast<uint8_t>(kInk + 2 * (Hash(n, 2, 2) % 4));
            Text(c, wx + 86, wy + 24 + 10 * line, wx + ww - 4, Line(n, 20 + Hash(n, 1, 1) % 40), ink, static_cast<uint8_t>(ink + 1));
        }

        // A picture viewer beside it.
        int vx = w - pw - 12, vy = 30;
        window(vx, vy, pw, ph + 18, "picture.jpg", kBlack);
        for (int y = 0; y < ph; y++)
            for (int x = 0; x < pw; x++) c.Set(vx + x, vy + 18 + y, (*picture)[static_cast<size_t>(y) * pw + x]);

        // A terminal over them, typing a character a frame.
        int tx = w * 2 / 5, ty = h * 2 / 5, tw = w / 2, th = h / 2;
        window(tx, ty, tw, th, "terminal", kTerm);
        // perLine is a divisor below, so the window must be wide enough for at least one
        // character.
        const int perLine = (tw - 12) / 6, lines = (th - 24) / 11;
        int typed = f, lastLine = typed / perLine;
        for (int k = 0; k < lines; k++) {
            int line = lastLine - (lines - 1) + k;
            if (line < 0) continue;
            std::string s = Line(5000 + static_cast<uint32_t>(line), static_cast<size_t>(perLine));
            if (line == lastLine) s.resize(static_cast<size_t>(typed % perLine));
            auto ink = static_cast<uint8_t>(kTermInk + 2 * (Hash(static_cast<uint32_t>(line), 3, 3) % 3));
            Text(c, tx + 6, ty + 22 + 11 * k, tx + tw - 4, s, ink, static_cast<uint8_t>(ink + 1));
        }

        // The pointer: an arrow with a black outline.
        int px = static_cast<int>(w / 2 + w / 3 * std::sin(f / 37.0)), py = static_cast<int>(h / 2 + h / 3 * std::cos(f / 53.0));
        for (int y = 0; y < 16; y++)
            for (int x = 0; x <= y && x < 11; x++) c.Set(px + x, py + y, x == 0 || x == y || y == 15 ? kBlack : kWhite);
        return c.p;
    };
}

std::vector<uint8_t> Sprite(int w, int h, int f)
{
    constexpr uint8_t kBackground = 0;
    Canvas c(w, h, kBackground);
    if (h > w) {
        // A figure walking on the spot, 16 frames a step; its colours shift
        // every 50 frames.
        double phase = 2 * kPi * (f % 16) / 16;
        // Each tone owns 16 indices: the head takes 5 to 7 above it, the body 9 to 11 and the
        // limbs 12 to 14. The outline is index 1 in every tone.
        auto tone = static_cast<uint8_t>(16 * ((f / 50) % 8));
        // The absolute value lifts the body twice per cycle, once for each leg.
        double bob = 1.5 * std::abs(std::sin(phase));
        double cx = w / 2.0, head = h * 0.14 - bob, hip = h * 0.58 - bob;
        auto shade = [&](double x, double cx0) { return static_cast<uint8_t>(tone + (x < cx0 - 1 ? 1 : x > cx0 + 1 ? 3 : 2)); };
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                double dx = x - cx, dy = y - head;
                double r = w * 0.22;
                if (dx * dx + dy * dy <= r * r) c.Set(x, y, dx * dx + dy * dy > (r - 1.2) * (r - 1.2) ? 1 : shade(x, cx) + 4);
                else if (y > head + r && y < hip && std::abs(dx) < w * 0.2) c.Set(x, y, std::abs(dx) > w * 0.2 - 1.2 ? 1 : shade(x, cx) + 8);
            }
        // Legs and arms: thick strokes swinging about the hip and shoulder.
        auto limb = [&](double x0, double y0, double angle, double length, uint8_t colour) {
            // The angle is measured from straight down. Steps of half a pixel leave no gaps along
            // the stroke.
            for (double t = 0; t <= length; t += 0.5)
                for (int k = -1; k <= 1; k++) c.Set(static_cast<int>(x0 + t * std::sin(angle)) + k, static_cast<int>(y0 + t * std::cos(angle)), k == 0 ? colour : 1);
        };
        limb(cx - 2, hip, 0.5 * std::sin(phase), h * 0.4, static_cast<uint8_t>(tone + 12));
        limb(cx + 2, hip, -0.5 * std::sin(phase), h * 0.4, static_cast<uint8_t>(tone + 13));
        // Each arm swings against the leg on its own side, hence the opposite sign.
        limb(cx - w * 0.2, head + w * 0.3, -0.4 * std::sin(phase), h * 0.25, static_cast<uint8_t>(tone + 14));
        limb(cx + w * 0.2, head + w * 0.3, 0.4 * std::sin(phase), h * 0.25, static_cast<uint8_t>(tone + 14));
        return c.p;
    }
    // A ball turning under a light that circles it, shaded in 8 steps with
    // an ordered dither, with bands that turn with it.
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    double turn = 2 * kPi * f / 120, lightAngle = 2 * kPi * f / 300;
    // lz completes the light to unit length. lx * lx is at most 0.36 and ly * ly is 0.25, so the
    // root is always of a positive number.
    double lx = std::cos(lightAngle) * 0.6, ly = -0.5, lz = std::sqrt(1 - lx * lx - ly * ly);
    double r = w * 0.42, cx = w / 2.0, cy = h / 2.0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double nx = (x - cx) / r, ny = (y - cy) / r, d = nx * nx + ny * ny;
            if (d > 1) continue;
            double nz = std::sqrt(1 - d);
            double lambert = std::max(0.0, nx * lx + ny * ly + nz * lz);
            // A brightness of 0.5 gives 3.5, which becomes step 4 where the matrix holds 8 or more
            // and step 3 elsewhere.
            int step = std::min(7, static_cast<int>(lambert * 7 + kBayer[y & 3][x & 3] / 16.0));
            double longitude = std::atan2(nx, nz) + turn;
            // fmod keeps the sign of its argument, so 8 pi is added to make it positive. That is
            // 24 whole periods and does not move the bands. The ball turns 3 degrees a frame, so
            // the bands repeat every 20 frames.
            bool band = std::fmod(longitude + 8 * kPi, kPi / 3) < kPi / 6;
            c.Set(x, y, static_cast<uint8_t>((band ? 40 : 60) + step));
        }
    return c.p;
}

}  // namespace lzw_frames
