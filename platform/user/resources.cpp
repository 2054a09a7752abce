// The program's resources: registry, LoadIcon, LoadString, XPM images,
// dialog templates (user).
#include "platform/kernel/kernel.h"
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace user {

namespace {

// Plain pointer, constant-initialised: registration may run from a static
// constructor of any file.
const ModuleResources* g_resources = nullptr;

// A loaded icon. The HICON handed out is this object's address, and `from` is the table entry it
// was loaded from, by which LoadIcon finds it again.
struct Icon {
    const IconResource* from;
    // Keeps a width of 0 when none of the resource's images parsed; IconImageOf then answers null.
    backend::IconImage largest;
};

// One registered array, kept as pointer and count; the templates are not copied, so they must
// outlive the registration.
struct DialogTable {
    const DialogTemplate* templates;
    size_t count;
};

// Built on first use, so that a table may be registered from a static
// constructor of any file.
std::vector<DialogTable>& DialogTables()
{
    static std::vector<DialogTable> tables;
    return tables;
}

// Held by pointer so that a growing vector does not move the icons and change the handles already
// given out.
std::vector<std::unique_ptr<Icon>>& Icons()
{
    static std::vector<std::unique_ptr<Icon>> icons;
    return icons;
}

// A resource name: a number (MAKEINTRESOURCE or "#131") or a name.
bool Matches(LPCSTR name, WORD id, const char* resourceName)
{
    if (!name) return false;
    // Tested before the text is read: a number packed into the pointer is not an address that can
    // be dereferenced.
    if (IS_INTRESOURCE(name)) return reinterpret_cast<uintptr_t>(name) == id;
    // The number ends at the first character that is not a digit, and "#" alone counts as 0.
    if (name[0] == '#') return std::strtoul(name + 1, nullptr, 10) == id;
    // Names compare without regard to case; a resource without a name is found only by its number.
    return resourceName && strcasecmp(name, resourceName) == 0;
}

// The first match wins. The result points into the registered table, so it also identifies the
// resource in the icon cache.
const IconResource* FindIconResource(LPCSTR name)
{
    if (!g_resources) return nullptr;
    for (size_t i = 0; i < g_resources->iconCount; i++)
        if (Matches(name, g_resources->icons[i].id, g_resources->icons[i].name)) return &g_resources->icons[i];
    return nullptr;
}

// The quoted strings of XPM text, in order.
std::vector<std::string> QuotedStrings(const char* text)
{
    std::vector<std::string> out;
    const char* p = text;
    while (*p) {
        if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            // An unclosed comment ends the scan; the strings found before it are still returned.
            if (!end) break;
            p = end + 2;
            continue;
        }
        if (*p != '"') {
            p++;
            continue;
        }
        std::string s;
        p++;
        while (*p && *p != '"') {
            // A backslash is dropped and the next character taken as it stands, so \" does not
            // close the string.
            if (*p == '\\' && p[1]) p++;
            s += *p++;
        }
        if (!*p) break;  // unterminated
        p++;
        out.push_back(std::move(s));
    }
    return out;
}

// Writes argb only when it returns true.
bool ParseColor(const std::string& spec, uint32_t& argb)
{
    if (strcasecmp(spec.c_str(), "none") == 0) {
        // Alpha 0 makes the pixel transparent; every other colour below gets alpha 0xFF.
        argb = 0;
        return true;
    }
    if (spec.size() == 7 && spec[0] == '#') {
        char* end = nullptr;
        unsigned long v = std::strtoul(spec.c_str() + 1, &end, 16);
        // Parsing stops at a character that is no hex digit, so "#12G456" is refused.
        if (*end) return false;
        argb = 0xFF000000u | static_cast<uint32_t>(v);
        return true;
    }
    if (spec.size() == 4 && spec[0] == '#') {
        char* end = nullptr;
        unsigned long v = std::strtoul(spec.c_str() + 1, &end, 16);
        if (*end) return false;
        // Times 17 repeats a hex digit: 0x8 becomes 0x88, so "#F80" gives 0xFFFF8800.
        uint32_t r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
        argb = 0xFF000000u | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
        return true;
    }
    static const std::map<std::string, uint32_t> named = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x00FF00}, {"blue", 0x0000FF},
        {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF}, {"magenta", 0xFF00FF}, {"gray", 0xBEBEBE}, {"grey", 0xBEBEBE},
    };
    std::string lower;
    for (char c : spec) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    auto it = named.find(lower);
    if (it == named.end()) return false;
    argb = 0xFF000000u | it->second;
    return true;
}

}  // namespace

// Accepts the values line "w h ncolors cpp", colour lines with a "c" key,
// and rows of w × cpp characters; at most 256 × 256 pixels.
bool ParseXpm(const char* text, backend::IconImage& out)
{
    if (!text) return false;
    std::vector<std::string> s = QuotedStrings(text);
    if (s.empty()) return false;
    int w = 0, h = 0, ncolors = 0, cpp = 0;
    if (std::sscanf(s[0].c_str(), "%d %d %d %d", &w, &h, &ncolors, &cpp) != 4) return false;
    // These limits come before any size is computed from the header: at most 1 + 4096 + 256
    // strings are needed, and 256 * 4 characters a row.
    if (w <= 0 || h <= 0 || w > 256 || h > 256 || ncolors <= 0 || ncolors > 4096 || cpp < 1 || cpp > 4) return false;
    if (s.size() < static_cast<size_t>(1 + ncolors + h)) return false;
    std::map<std::string, uint32_t> colors;
    for (int i = 0; i < ncolors; i++) {
        const std::string& line = s[1 + i];
        if (line.size() < static_cast<size_t>(cpp)) return false;
        // Cut off by position, before the line is split at blanks, because a blank may itself be a
        // key character.
        std::string key = line.substr(0, static_cast<size_t>(cpp));
        // key/value pairs after the characters; the "c" (colour) one counts.
        std::vector<std::string> words;
        size_t pos = static_cast<size_t>(cpp);
        while (pos < line.size()) {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) pos++;
            size_t start = pos;
            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') pos++;
            if (pos > start) words.push_back(line.substr(start, pos - start));
        }
        bool found = false;
        // Steps by pairs, so a value that happens to be "c" is not taken for a key; a last word
        // without a partner is ignored.
        for (size_t k = 0; k + 1 < words.size(); k += 2) {
            if (words[k] == "c") {
                uint32_t argb;
                if (!ParseColor(words[k + 1], argb)) return false;
                // A key defined twice keeps its later colour.
                colors[key] = argb;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    // From here on a failure leaves `out` partly filled, so callers must use it only after a true
    // result.
    out.width = w;
    out.height = h;
    out.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; y++) {
        const std::string& row = s[static_cast<size_t>(1 + ncolors + y)];
        if (row.size() < static_cast<size_t>(w * cpp)) return false;
        for (int x = 0; x < w; x++) {
            // With cpp 2, pixel 3 is looked up by the characters at 6 and 7. A key without a
            // colour line fails the whole image.
            auto it = colors.find(row.substr(static_cast<size_t>(x * cpp), static_cast<size_t>(cpp)));
            if (it == colors.end()) return false;
            out.argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = it->second;
        }
    }
    return true;
}

const CursorResource* FindCursorResource(LPCSTR name)
{
    if (!g_resources) return nullptr;
    for (size_t i = 0; i < g_resources->cursorCount; i++)
        if (Matches(name, g_resources->cursors[i].id, g_resources->cursors[i].name)) return &g_resources->cursors[i];
    return nullptr;
}

// Registered tables come first, in the order of registration, so they win over a module dialog
// with the same number or name.
const DialogTemplate* FindDialogTemplate(LPCSTR name)
{
    for (const DialogTable& t : DialogTables())
        for (size_t i = 0; i < t.count; i++)
            if (Matches(name, t.templates[i].id, t.templates[i].name)) return &t.templates[i];
    if (!g_resources) return nullptr;
    for (size_t i = 0; i < g_resources->dialogCount; i++)
        if (Matches(name, g_resources->dialogs[i].id, g_resources->dialogs[i].name)) return &g_resources->dialogs[i];
    return nullptr;
}

// The handle is only compared with the icons held, never dereferenced, so an unknown one gives
// null.
const backend::IconImage* IconImageOf(HICON icon)
{
    for (auto& i : Icons())
        if (reinterpret_cast<HICON>(i.get()) == icon) return i->largest.width ? &i->largest : nullptr;
    return nullptr;
}

// Destroys the icons, so every HICON given out before is invalid afterwards.
void ResetResources() { Icons().clear(); }

const VersionResource* ModuleVersion() { return g_resources ? g_resources->version : nullptr; }

// Null when the program has no such icon or none of its images parsed.
const backend::IconImage* ProgramIconImage()
{
    constexpr WORD kProgramIcon = 128;
    return IconImageOf(LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(kProgramIcon)));
}

}  // namespace user

// RegisterModuleResources (user)
const ModuleResources* RegisterModuleResources(const ModuleResources* resources)
{
    const ModuleResources* old = user::g_resources;
    user::g_resources = resources;
    // Cached icons refer to entries of the old table, so they go with it.
    user::ResetResources();
    return old;
}

// RegisterDialogTemplates (user)
// Registrations are not undone by a reset of the layer, as the program's
// resources are not.
void RegisterDialogTemplates(const DialogTemplate* templates, size_t count)
{
    if (templates && count) user::DialogTables().push_back({templates, count});
}

// LoadIcon (user)
// Only the program's own icons; the images that do not parse are left out,
// and the largest of the rest is the one the backend shows.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR name)
{
    if (!hInstance) return nullptr;
    const IconResource* r = user::FindIconResource(name);
    if (!r) return nullptr;
    // Loading the same resource again returns the same handle, without parsing again.
    for (auto& i : user::Icons())
        if (i->from == r) return reinterpret_cast<HICON>(i.get());
    auto icon = std::make_unique<user::Icon>();
    icon->from = r;
    for (size_t k = 0; k < r->imageCount; k++) {
        backend::IconImage image;
        if (!user::ParseXpm(r->images[k], image)) {
            VTRACE(trace::Window, "LoadIcon").UInt("id", r->id).UInt("image", k).Str("warn", "bad XPM image");
            continue;
        }
        // Compared by area: 32 × 32 (1024) replaces 16 × 16 (256), and of two equal sizes the
        // earlier stays.
        if (image.width * image.height > icon->largest.width * icon->largest.height) icon->largest = std::move(image);
    }
    // Kept even if no image parsed: the caller still gets a handle, and the warnings are not
    // repeated at the next load.
    user::Icons().push_back(std::move(icon));
    return reinterpret_cast<HICON>(user::Icons().back().get());
}

// LoadString (user)
int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0 || !user::g_resources) return 0;
    for (size_t i = 0; i < user::g_resources->stringCount; i++) {
        const StringResource& s = user::g_resources->strings[i];
        if (s.id != id || !s.text) continue;
        size_t n = std::strlen(s.text);
        // Leaves room for the terminator: with size 5, "Settings" is stored as "Sett" and 4 is
        // returned.
        if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
        std::memcpy(buffer, s.text, n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
    // An id that is not found leaves an empty string, so the buffer can be read without checking
    // the result.
    buffer[0] = '\0';
    return 0;
}
