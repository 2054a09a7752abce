// Build step: the program's icon as PNG files for the desktop's icon theme.
// 16 and 32 pixels are icon 128's own images (res/icon128.xpm); the larger
// sizes are the goldfish (one of the films installed with the program),
// drawn at that size, on a transparent ground.
//
//   make_icons OUTDIR      writes OUTDIR/16x16/vistrane.png, ... 128x128
#include "platform/user/internal.h"
#include "res/films/fish.h"
#include "res/resources.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFishSizes[] = {48, 64, 128};
// The fish's own proportions, 80 x 48.
constexpr int kFishWidth = 80;
constexpr int kFishHeight = 48;

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // r, g, b, a per pixel, rows top to bottom
};

bool WritePng(const std::string& path, const Rgba& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.bytes.data(), 0, nullptr) != 0;
}

Rgba FromArgb(const backend::IconImage& icon)
{
    Rgba out{icon.width, icon.height, {}};
    for (uint32_t p : icon.argb) {
        out.bytes.push_back(static_cast<uint8_t>(p >> 16));
        out.bytes.push_back(static_cast<uint8_t>(p >> 8));
        out.bytes.push_back(static_cast<uint8_t>(p));
        out.bytes.push_back(static_cast<uint8_t>(p >> 24));
    }
    return out;
}

// The fish's first frame, centred, as wide as the icon. A palette entry's
// brightness step becomes its coverage: the part's full colour, as opaque
// as the step is bright, so that the edges fade into whatever is behind.
Rgba Fish(int size)
{
    int h = size * kFishHeight / kFishWidth;
    films::Frames fish = films::DrawFish(size, h, 8);
    Rgba out{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0)};
    int top = (size - h) / 2;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < size; x++) {
            int index = fish.frames[0][static_cast<size_t>(y) * size + x];
            if (index == 0) continue;
            int step = (index - 1) % films::kFishLevels;
            int full = index - step + films::kFishLevels - 1;
            const films::Rgb& c = fish.palette[static_cast<size_t>(full)];
            uint8_t* p = &out.bytes[(static_cast<size_t>(top + y) * size + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = static_cast<uint8_t>((step + 1) * 255 / films::kFishLevels);
        }
    return out;
}

bool Write(const std::filesystem::path& dir, int size, const Rgba& picture)
{
    std::filesystem::path folder = dir / (std::to_string(size) + "x" + std::to_string(size));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = (folder / "vistrane.png").string();
    if (picture.width != size || picture.height != size || !WritePng(path, picture)) {
        std::fprintf(stderr, "make_icons: %s cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTDIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    const ModuleResources* res = SaverResources();
    if (!res || res->iconCount < 1) return 1;
    const IconResource& icon = res->icons[0];
    for (size_t i = 0; i < icon.imageCount; i++) {
        backend::IconImage image;
        if (!user::ParseXpm(icon.images[i], image)) {
            std::fprintf(stderr, "make_icons: icon 128's image %zu cannot be read\n", i);
            return 1;
        }
        if (!Write(dir, image.width, FromArgb(image))) return 1;
    }
    for (int size : kFishSizes)
        if (!Write(dir, size, Fish(size))) return 1;
    return 0;
}
