// kfm info FILM [--json]: what a film holds, for people or as JSON.
#include "film/film_file.h"
#include "tools/kfm/film_source.h"
#include "tools/kfm/kfm.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace kfm {

namespace {

// Opens a film and prints what the loaded object holds, without decoding a frame. The run picks
// one of two printers, and both read the same film object: its info, its frame index and its
// colour table. The text form also goes back to the raw header bytes, while the JSON form adds the
// entries of the GDI palette beside the film's own colours.
struct InfoOptions {
    std::string film;
    bool json = false;
};

// The header fields as the film file gives them.
struct HeaderValues {
    DWORD firstFrame;
    LONG width;
    LONG height;
    BYTE flags;
};

// Copies the fields out while the header's memory is locked, as the pointer from GlobalLock must
// not be used after GlobalUnlock. Width and height are read as DWORDs and taken as signed.
HeaderValues ReadHeader(const CFilm& film)
{
    const BYTE* h = static_cast<const BYTE*>(GlobalLock(film.m_hHeader));
    HeaderValues v{ReadDword(h + FILM_HEADER_FIRST_FRAME), static_cast<LONG>(ReadDword(h + FILM_HEADER_WIDTH)),
                   static_cast<LONG>(ReadDword(h + FILM_HEADER_HEIGHT)), h[FILM_HEADER_FLAGS]};
    GlobalUnlock(film.m_hHeader);
    return v;
}

std::vector<PALETTEENTRY> PaletteOf(CFilm& film)
{
    HPALETTE palette = film.m_colorTable.GetPalette();
    // Asked with a null buffer, GetPaletteEntries returns how many entries there are; without a
    // palette the list stays empty.
    std::vector<PALETTEENTRY> entries(palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0);
    if (!entries.empty()) GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data());
    return entries;
}

// digits is a minimum, padded with zeros: Hex(5, 2) is "05", and a larger value is not cut. The
// eight digits of a 32-bit value fit the buffer.
std::string Hex(unsigned v, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, v);
    return buffer;
}

void PrintJson(CFilm& film)
{
    const FilmInfo& i = film.m_info;
    // ordered_json keeps the fields in the order given here; a plain json object would sort them
    // by name.
    nlohmann::ordered_json info = {
        {"cxDisplay", i.cxDisplay}, {"cyDisplay", i.cyDisplay}, {"cxSource", i.cxSource},
        {"cySource", i.cySource},   {"nBitsPerPixel", i.nBitsPerPixel}, {"dwColor1", i.dwColor1},
        {"dwColor2", i.dwColor2},   {"nFrames", i.nFrames},       {"nPeriod", i.nPeriod},
        {"bPingPong", i.bPingPong}, {"bSecondFlag", i.bSecondFlag},
    };
    // Made an array at once, so that an empty list prints as [] and not as null; the same goes for
    // colors and palette below.
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (int n = 0; n < i.nFrames; n++)
        frames.push_back({{"offset", film.m_pIndex[n].dwOffset}, {"size", film.m_pIndex[n].dwSize}});
    nlohmann::ordered_json colors = nlohmann::ordered_json::array();
    for (WORD n = 0; n < film.m_colorTable.m_nEntries; n++) {
        const ColorEntry& e = film.m_colorTable.m_pEntries[n];
        // Three numbers make a JSON array, whereas the pairs above that start with a string make
        // an object.
        colors.push_back({e.red, e.green, e.blue});
    }
    nlohmann::ordered_json palette = nlohmann::ordered_json::array();
    for (const PALETTEENTRY& e : PaletteOf(film)) palette.push_back({e.peRed, e.peGreen, e.peBlue});
    nlohmann::ordered_json out = {{"info", info},     {"shiftX", film.m_nShiftX}, {"shiftY", film.m_nShiftY},
                                  {"frames", frames}, {"colors", colors},         {"palette", palette}};
    std::cout << out.dump() << "\n";
}

void PrintText(const std::string& path, CFilm& film)
{
    const FilmInfo& i = film.m_info;
    HeaderValues h = ReadHeader(film);
    std::cout << path << "\n"
              << "  header    width " << h.width << ", height " << h.height << " (film units), first frame at "
              << h.firstFrame << ", flags 0x" << Hex(h.flags, 2) << "\n"
              << "  shifts    horizontal " << film.m_nShiftX << ", vertical " << film.m_nShiftY << "\n"
              << "  size      " << i.cxSource << " x " << i.cySource << " pixels, drawn at " << i.cxDisplay << " x "
              << i.cyDisplay << "\n"
              << "  depth     " << i.nBitsPerPixel << (i.nBitsPerPixel == 1 ? " bit" : " bits") << " per pixel\n"
              << "  frames    " << i.nFrames << ", " << i.nPeriod << " ms each, "
              << (i.bPingPong ? "forwards then backwards" : "in a loop") << (i.bSecondFlag ? ", second flag set" : "")
              << "\n"
              << "  FilmInfo  cxDisplay " << i.cxDisplay << "  cyDisplay " << i.cyDisplay << "  cxSource " << i.cxSource
              << "  cySource " << i.cySource << "  nBitsPerPixel " << i.nBitsPerPixel << "\n"
              << "            dwColor1 0x" << Hex(i.dwColor1, 8) << "  dwColor2 0x" << Hex(i.dwColor2, 8)
              << "  nFrames " << i.nFrames << "  nPeriod " << i.nPeriod << "  bPingPong " << i.bPingPong
              << "  bSecondFlag " << i.bSecondFlag << "\n"
              << "  frame     offset      size\n";
    for (int n = 0; n < i.nFrames; n++) {
        // Even with every number at its longest, 11 characters for n and 10 digits for the others,
        // the line has 36 characters.
        char line[64];
        std::snprintf(line, sizeof line, "  %5d %10u %9u\n", n, film.m_pIndex[n].dwOffset, film.m_pIndex[n].dwSize);
        std::cout << line;
    }
    std::cout << "  colours   " << film.m_colorTable.m_nEntries << " (pixel value: #rrggbb)\n";
    for (WORD n = 0; n < film.m_colorTable.m_nEntries; n++) {
        const ColorEntry& e = film.m_colorTable.m_pEntries[n];
        // Eight colours to a row: the indent goes before values 0, 8, 16 and so on, and the line
        // ends after the eighth or the last, so 10 colours give rows of 8 and 2.
        std::cout << (n % 8 == 0 ? "   " : "") << " " << Hex(n, 2) << ": #" << Hex(e.red, 2) << Hex(e.green, 2)
                  << Hex(e.blue, 2) << (n % 8 == 7 || n + 1 == film.m_colorTable.m_nEntries ? "\n" : "");
    }
}

int RunInfo(const InfoOptions& o)
{
    auto film = OpenFilm(o.film);
    if (!film.ok()) return Report(film.problem());
    if (o.json) {
        PrintJson(*film.value());
    } else {
        PrintText(o.film, *film.value());
    }
    return kExitOk;
}

}  // namespace

Command AddInfoCommand(CLI::App& app)
{
    auto o = std::make_shared<InfoOptions>();
    CLI::App* sub = app.add_subcommand("info", "Describe a film: header, sizes, frames and colours");
    sub->add_option("FILM", o->film, "The film file")->required();
    sub->add_flag("--json", o->json, "Print one JSON object");
    return {sub, [o] { return RunInfo(*o); }};
}

}  // namespace kfm
