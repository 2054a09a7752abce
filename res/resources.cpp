// The program's resources: icon 128 from res/icon128.xpm, cursor 131, the
// string table, dialog template 131.
#include "res/resources.h"
#include "res/dialog131.h"
#include "res/version.h"
#include "res/version_info.h"

#include <string>

namespace {

#include "res/icon128.xpm"

// The layer takes an icon image as the text of an XPM file; the file here
// holds each image as an array of its lines.
template <size_t N>
std::string XpmText(const char* const (&lines)[N])
{
    std::string text = "/* XPM */\n";
    for (const char* line : lines) {
        text += '"';
        for (const char* p = line; *p; p++) {
            if (*p == '"' || *p == '\\') text += '\\';
            text += *p;
        }
        text += "\",\n";
    }
    return text;
}

constexpr int kCursorSize = 32;
constexpr size_t kCursorMaskBytes = (kCursorSize + 15) / 16 * 2 * kCursorSize;

// AND all ones and XOR all zeros: the screen shows through everywhere.
struct InvisibleCursor {
    BYTE andMask[kCursorMaskBytes];
    BYTE xorMask[kCursorMaskBytes];
    InvisibleCursor()
    {
        for (size_t i = 0; i < kCursorMaskBytes; i++) {
            andMask[i] = 0xFF;
            xorMask[i] = 0x00;
        }
    }
};

const StringResource kStrings[] = {
    {IDS_APP_TITLE, "Vistrane"},
};

const VersionResource kVersion = {g_szFileVersion, VISTRANE_VERSION, VISTRANE_DATE};

struct Tables {
    InvisibleCursor cursorBits;
    CursorResource cursors[1];
    std::string iconText[2];
    const char* iconImages[2];
    IconResource icons[1];
    ModuleResources resources;

    Tables()
        : cursors{{IDC_INVISIBLE, nullptr, kCursorSize, kCursorSize, 0, 0, cursorBits.andMask, cursorBits.xorMask}},
          iconText{XpmText(icon128_32), XpmText(icon128_16)},
          iconImages{iconText[0].c_str(), iconText[1].c_str()},
          icons{{IDI_VISTRANE, nullptr, iconImages, 2}},
          resources{cursors, 1, icons, 1, kStrings, std::size(kStrings), &kConfigDialogTemplate, 1, &kVersion}
    {
    }
};

}  // namespace

const ModuleResources* SaverResources()
{
    static const Tables tables;
    return &tables.resources;
}
