// The program's resources as data: cursors, icons, strings and dialog
// templates that the program hands to the layer once, before it loads any
// of them.
//
//   static const ModuleResources kResources = {...};
//   RegisterModuleResources(&kResources);
//
// LoadCursor, LoadIcon and LoadString look them up by number or name. The
// tables are not copied: they must live as long as the program.
#pragma once

#include "platform/user/dialog_template.h"
#include "platform/wintypes.h"

VISTRANE_LAYER_BEGIN

// A monochrome cursor: rows top to bottom, each row (width + 15) / 16 * 2
// bytes, bit 7 of the first byte the leftmost pixel. Where AND is 1 and
// XOR 0 the screen shows through; AND 0 draws black (XOR 0) or white
// (XOR 1); AND 1 with XOR 1 inverts.
struct CursorResource {
    WORD id;
    const char* name;  // or NULL: found by id only
    int16_t width;
    int16_t height;
    int16_t hotX;
    int16_t hotY;
    const BYTE* andMask;
    const BYTE* xorMask;
};

// An icon of one or more images, each the text of an XPM image (the
// quoted strings of the file, in order; "None" is transparent).
struct IconResource {
    WORD id;
    const char* name;
    const char* const* images;
    size_t imageCount;
};

struct StringResource {
    UINT id;
    const char* text;
};

// The version resource: what --version says on Linux (the Windows build's
// own version resource comes from the same data through its resource
// script).
struct VersionResource {
    const char* fileVersion;     // "1.00"
    const char* productVersion;  // the release: "1.01"
    const char* date;            // the release's date, YYYY-MM-DD
};

struct ModuleResources {
    const CursorResource* cursors;
    size_t cursorCount;
    const IconResource* icons;
    size_t iconCount;
    const StringResource* strings;
    size_t stringCount;
    // Dialog templates (also registered on their own with
    // RegisterDialogTemplates, dialog_template.h).
    const DialogTemplate* dialogs = nullptr;
    size_t dialogCount = 0;
    const VersionResource* version = nullptr;
};

// Makes these the program's resources (NULL: none) and returns the ones
// registered before.
const ModuleResources* RegisterModuleResources(const ModuleResources* resources);

VISTRANE_LAYER_END
