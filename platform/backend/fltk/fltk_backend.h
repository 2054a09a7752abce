// The FLTK backend's own interface: it shows the layer's modal dialogs and
// the file-open chooser in real windows (FLTK 1.3 on X11). Linking
// vistrane_backend_fltk registers it as the process's dialog backend; the
// screen stays with the executable's Driver (SDL for vistrane).
//
// Layout: dialog units become pixels as Windows makes them, from the
// dialog font's average character width (the width of "A".."Z" "a".."z"
// over 52, rounded as Windows rounds it) and height (fl_height()). The
// dialog font is FLTK's Helvetica (DejaVu Sans on Debian) at the
// template's point size on a 96-dpi screen: 8 points are 11 pixels, which
// measure 7 × 14 and keep the template's proportions with room for every
// label.
//
// The file chooser is GTK 2's open dialog (through Fl_Native_File_Chooser)
// where GTK 2 can be loaded, FLTK's own Fl_File_Chooser otherwise
// (fltk_file_chooser.cpp). VISTRANE_FILE_CHOOSER=fltk in the environment
// forces FLTK's own.
#pragma once

namespace fltk {

// The pixel size of the dialog font for a point size (8 when 0).
int FontPixels(int pointSize);
// Whether the environment asks for FLTK's own chooser.
bool OwnChooserForced();

}  // namespace fltk
