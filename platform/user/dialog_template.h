// Dialog templates as data: a dialog's caption, font, position, size and
// styles, and its controls in order, as a resource compiler lays them out.
// Positions and sizes are in dialog units: a quarter of the dialog font's
// average character width across, an eighth of its height down.
//
//   static const DialogItemTemplate kItems[] = {
//       {"BUTTON", IDOK, "OK", 190, 6, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
//   };
//   static const DialogTemplate kDialog = {131, nullptr, DS_MODALFRAME | ..., 0, 0, 253, 106,
//                                          "Caption", "MS Sans Serif", 8, kItems, std::size(kItems)};
//   RegisterDialogTemplates(&kDialog, 1);
#pragma once

#include "platform/wintypes.h"

VISTRANE_LAYER_BEGIN

struct DialogItemTemplate {
    const char* className;  // "BUTTON", "EDIT", "STATIC" (matched regardless of case)
    WORD id;                // 0xFFFF for controls the program never addresses
    const char* text;       // an SS_ICON static: the icon's name ("#128")
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    DWORD style;            // WS_CHILD is implied
};

struct DialogTemplate {
    WORD id;
    const char* name;  // or NULL: found by number only
    DWORD style;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    const char* caption;
    const char* fontName;  // used with DS_SETFONT
    WORD pointSize;
    const DialogItemTemplate* items;
    size_t itemCount;
};

// Adds a table of dialog templates to the program's resources, on its own:
// it holds whether or not RegisterModuleResources is called, and before or
// after it. Tables are searched in the order they were registered, then
// the dialogs of the module resources. The table is not copied.
void RegisterDialogTemplates(const DialogTemplate* templates, size_t count);

VISTRANE_LAYER_END
