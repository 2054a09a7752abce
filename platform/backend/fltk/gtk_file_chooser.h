// GTK 2's open dialog for the FLTK backend's file chooser, loaded at run
// time (gtk_file_chooser.cpp).
#pragma once

#include "platform/backend/backend.h"

#include <string>

namespace fltk {

// Whether GTK 2 can be loaded and started on the display (tried once).
bool GtkChooserAvailable();

// Shows GTK's open dialog modally, starting in `dir` with `name` selected
// there when that file exists; true with the path that request.accept
// gave for the user's choice, false when the user cancelled. A choice that
// request.accept refuses is said in a message over the dialog, which stays
// open.
bool ChooseWithGtk(const backend::FileChooserRequest& request, const std::string& title, const std::string& dir,
                   const std::string& name, std::string& path);

}  // namespace fltk
