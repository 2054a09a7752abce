// make_rc: writes the Windows executable's resource script from the
// program's own resource data (res/): dialog 131 exactly as its table
// gives it, icon 128 and cursor 131 as .ico and .cur files, the string
// table, the version resource and the manifest.
//
//   make_rc OUT_DIR     writes OUT_DIR/vistrane.rc, icon128.ico,
//                       cursor131.cur, vistrane.manifest
//
// It runs on the machine that builds (a tool of the build, compiled for
// it), so it reads the tables and writes text and bytes only.
#include "res/dialog131.h"
#include "res/resources.h"
#include "res/version.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Windows' screen-saver list shows string 1 of a screen saver; it is the
// application's title.
constexpr unsigned kScreenSaverDescription = 1;

std::string Quoted(const char* text)
{
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == '"') out += "\"\"";
        else if (*p == '\\') out += "\\\\";
        else out += *p;
    }
    return out + "\"";
}

std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// ---- icons: XPM text to 32-bit icon images ----------------------------------

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // top-down
};

std::vector<std::string> QuotedStrings(const char* text)
{
    std::vector<std::string> out;
    for (const char* p = text; *p; p++) {
        if (*p != '"') continue;
        std::string s;
        for (p++; *p && *p != '"'; p++) {
            if (*p == '\\' && p[1]) p++;
            s += *p;
        }
        out.push_back(s);
        if (!*p) break;
    }
    return out;
}

bool ParseXpm(const char* text, Image& image)
{
    std::vector<std::string> lines = QuotedStrings(text);
    if (lines.empty()) return false;
    int colours = 0, perPixel = 0;
    if (std::sscanf(lines[0].c_str(), "%d %d %d %d", &image.width, &image.height, &colours, &perPixel) != 4 ||
        perPixel != 1 || image.width <= 0 || image.height <= 0 || colours <= 0 ||
        lines.size() < static_cast<size_t>(1 + colours + image.height))
        return false;
    uint32_t table[256] = {};
    for (int i = 0; i < colours; i++) {
        const std::string& line = lines[1 + i];
        if (line.empty()) return false;
        unsigned char key = static_cast<unsigned char>(line[0]);
        size_t c = line.find(" c ");
        if (c == std::string::npos) return false;
        std::string value = line.substr(c + 3);
        unsigned rgb = 0;
        if (value == "None") table[key] = 0;
        else if (value.size() == 7 && value[0] == '#' && std::sscanf(value.c_str() + 1, "%x", &rgb) == 1)
            table[key] = 0xFF000000u | rgb;
        else return false;
    }
    image.argb.clear();
    for (int y = 0; y < image.height; y++) {
        const std::string& row = lines[1 + colours + y];
        if (static_cast<int>(row.size()) < image.width) return false;
        for (int x = 0; x < image.width; x++) image.argb.push_back(table[static_cast<unsigned char>(row[x])]);
    }
    return true;
}

void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A BITMAPINFOHEADER of twice the height (the XOR image over the AND mask).
void PutHeader(std::string& out, int width, int height, int bits, uint32_t imageBytes)
{
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height * 2));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
}

int MaskRowBytes(int width) { return (width + 31) / 32 * 4; }

std::string IconImage(const Image& image)
{
    std::string xorBits, andBits;
    for (int y = image.height - 1; y >= 0; y--) {
        std::string maskRow(static_cast<size_t>(MaskRowBytes(image.width)), '\0');
        for (int x = 0; x < image.width; x++) {
            uint32_t p = image.argb[static_cast<size_t>(y * image.width + x)];
            Put32(xorBits, p);
            if ((p >> 24) == 0) maskRow[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        }
        andBits += maskRow;
    }
    std::string out;
    PutHeader(out, image.width, image.height, 32, static_cast<uint32_t>(xorBits.size() + andBits.size()));
    return out + xorBits + andBits;
}

std::string IconFile(const std::vector<Image>& images)
{
    std::string out, bodies;
    Put16(out, 0);
    Put16(out, 1);  // an icon
    Put16(out, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const Image& image : images) {
        std::string body = IconImage(image);
        out += static_cast<char>(image.width & 0xFF);
        out += static_cast<char>(image.height & 0xFF);
        out += '\0';  // no palette
        out += '\0';
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits per pixel
        Put32(out, static_cast<uint32_t>(body.size()));
        Put32(out, offset + static_cast<uint32_t>(bodies.size()));
        bodies += body;
    }
    return out + bodies;
}

// A monochrome cursor from the AND and XOR masks, whose rows (top-down) are
// padded to 16 bits as for CreateCursor.
std::string CursorFile(const CursorResource& c)
{
    int srcRow = (c.width + 15) / 16 * 2, dstRow = MaskRowBytes(c.width);
    std::string xorBits, andBits;
    for (int y = c.height - 1; y >= 0; y--) {
        std::string x(reinterpret_cast<const char*>(c.xorMask) + y * srcRow, static_cast<size_t>(srcRow));
        std::string a(reinterpret_cast<const char*>(c.andMask) + y * srcRow, static_cast<size_t>(srcRow));
        x.resize(static_cast<size_t>(dstRow), '\0');
        a.resize(static_cast<size_t>(dstRow), '\xFF');
        xorBits += x;
        andBits += a;
    }
    std::string body;
    PutHeader(body, c.width, c.height, 1, static_cast<uint32_t>(xorBits.size() + andBits.size()));
    Put32(body, 0x00000000);  // colour 0: black
    Put32(body, 0x00FFFFFF);  // colour 1: white
    body += xorBits + andBits;
    std::string out;
    Put16(out, 0);
    Put16(out, 2);  // a cursor
    Put16(out, 1);
    out += static_cast<char>(c.width & 0xFF);
    out += static_cast<char>(c.height & 0xFF);
    out += '\0';
    out += '\0';
    Put16(out, static_cast<uint32_t>(c.hotX));
    Put16(out, static_cast<uint32_t>(c.hotY));
    Put32(out, static_cast<uint32_t>(body.size()));
    Put32(out, 6 + 16);
    return out + body;
}

// ---- the script -------------------------------------------------------------

bool IsIconStatic(const DialogItemTemplate& item)
{
    std::string cls = item.className ? item.className : "";
    for (char& ch : cls) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return cls == "STATIC" && (item.style & SS_TYPEMASK) == SS_ICON && item.text && item.text[0] == '#';
}

std::string DialogScript(const DialogTemplate& d)
{
    std::ostringstream rc;
    rc << d.id << " DIALOG " << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy << "\n";
    rc << "STYLE " << Hex(d.style) << "\n";
    rc << "CAPTION " << Quoted(d.caption) << "\n";
    if (d.style & DS_SETFONT) rc << "FONT " << d.pointSize << ", " << Quoted(d.fontName) << "\n";
    rc << "BEGIN\n";
    for (size_t i = 0; i < d.itemCount; i++) {
        const DialogItemTemplate& item = d.items[i];
        std::string text = IsIconStatic(item) ? std::string(item.text + 1) : Quoted(item.text);
        int id = item.id == IDC_STATIC ? -1 : item.id;
        // A resource compiler adds WS_VISIBLE to every CONTROL on its own:
        // a hidden control says NOT WS_VISIBLE.
        rc << "  CONTROL " << text << ", " << id << ", " << Quoted(item.className) << ", "
           << Hex(item.style | WS_CHILD);
        if (!(item.style & WS_VISIBLE)) rc << " | NOT " << Hex(WS_VISIBLE);
        rc << ", " << item.x << ", " << item.y << ", " << item.cx << ", " << item.cy << "\n";
    }
    rc << "END\n";
    return rc.str();
}

// The manifest: ANSI calls in UTF-8, and the monitors' real pixels (per
// monitor where the system knows that, else for the system's DPI), so that
// the system never enlarges the saver's window with smoothing; the layer
// scales the program's pixels itself.
std::string Manifest()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
           "  <assemblyIdentity type=\"win32\" name=\"Vistrane\" version=\"1.0.0.0\"/>\n"
           "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
           "    <windowsSettings>\n"
           "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>\n"
           "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>\n"
           "      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>\n"
           "    </windowsSettings>\n"
           "  </application>\n"
           "</assembly>\n";
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_rc OUT_DIR\n";
        return 2;
    }
    std::string dir = argv[1];
    const ModuleResources* res = SaverResources();

    std::vector<Image> images;
    for (size_t i = 0; i < res->icons[0].imageCount; i++) {
        Image image;
        if (!ParseXpm(res->icons[0].images[i], image)) {
            std::cerr << "make_rc: icon " << res->icons[0].id << ", image " << i << ": not XPM it can read\n";
            return 1;
        }
        images.push_back(image);
    }

    std::ostringstream rc;
    rc << "// Made by make_rc from the program's resource data: do not edit.\n";
    rc << "#pragma code_page(65001)\n\n";
    rc << "1 24 \"vistrane.manifest\"\n\n";  // RT_MANIFEST
    rc << res->icons[0].id << " ICON \"icon128.ico\"\n";
    rc << res->cursors[0].id << " CURSOR \"cursor131.cur\"\n\n";
    for (size_t i = 0; i < res->dialogCount; i++) rc << DialogScript(res->dialogs[i]) << "\n";
    rc << "STRINGTABLE\nBEGIN\n";
    const char* title = nullptr;
    for (size_t i = 0; i < res->stringCount; i++)
        if (res->strings[i].id == IDS_APP_TITLE) title = res->strings[i].text;
    if (title) rc << "  " << kScreenSaverDescription << ", " << Quoted(title) << "\n";
    for (size_t i = 0; i < res->stringCount; i++) rc << "  " << res->strings[i].id << ", " << Quoted(res->strings[i].text) << "\n";
    rc << "END\n\n";

    unsigned major = 0, minor = 0;
    std::sscanf(g_szFileVersion, "%u.%u", &major, &minor);
    rc << "1 VERSIONINFO\n";
    rc << "FILEVERSION " << major << ", " << minor << ", 0, 0\n";
    rc << "PRODUCTVERSION " << major << ", " << minor << ", 0, 0\n";
    rc << "FILEOS 0x40004\n";  // VOS_NT_WINDOWS32
    rc << "FILETYPE 0x1\n";    // VFT_APP
    rc << "BEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n";
    rc << "      VALUE \"FileDescription\", " << Quoted(g_szModuleDescription) << "\n";
    rc << "      VALUE \"FileVersion\", " << Quoted(g_szFileVersion) << "\n";
    rc << "      VALUE \"ProductName\", " << Quoted(title ? title : "") << "\n";
    rc << "      VALUE \"ProductVersion\", " << Quoted(g_szFileVersion) << "\n";
    rc << "      VALUE \"OriginalFilename\", \"vistrane.scr\"\n";
    rc << "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n";

    bool ok = WriteFile(dir + "/vistrane.rc", rc.str()) && WriteFile(dir + "/icon128.ico", IconFile(images)) &&
              WriteFile(dir + "/cursor131.cur", CursorFile(res->cursors[0])) &&
              WriteFile(dir + "/vistrane.manifest", Manifest());
    if (!ok) {
        std::cerr << "make_rc: cannot write into " << dir << "\n";
        return 1;
    }
    return 0;
}
