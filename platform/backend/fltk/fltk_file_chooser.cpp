// The file-open chooser (FLTK backend): Fl_Native_File_Chooser.
#include "platform/backend/fltk/fltk_backend.h"
#include "platform/backend/fltk/fltk_dialog_driver.h"
#include "platform/trace/trace.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>

namespace fltk {

namespace {

// FLTK shows a filter as "name(patterns)" itself: a name that already ends
// with its patterns in parentheses loses them, so they show once.
std::string FilterName(const std::string& name, const std::string& patterns)
{
    std::string tail = "(" + patterns + ")";
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        return name.substr(0, name.size() - tail.size());
    return name;
}

// "*.kfm" stays; "*.a;*.b" becomes FLTK's "{*.a,*.b}".
std::string FilterPattern(const std::string& patterns)
{
    if (patterns.find(';') == std::string::npos) return patterns;
    std::string out = "{";
    for (char c : patterns) out += c == ';' ? ',' : c;
    return out + "}";
}

}  // namespace

// A chooser that must accept a file that does not exist is FLTK's "save"
// kind: the "open" kind of both FLTK's and GTK's chooser refuses such a
// name. No overwrite question is asked, as nothing is written.
bool FltkDialogs::ChooseFile(const backend::FileChooserRequest& request, std::string& path)
{
    if (!OpenDisplay()) return false;
    Fl::option(Fl::OPTION_FNFC_USES_GTK, !OwnChooserForced());
    Fl_Native_File_Chooser chooser;
    chooser.type(request.mustExist ? Fl_Native_File_Chooser::BROWSE_FILE : Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
    chooser.title(request.title.empty() ? "Open" : request.title.c_str());
    std::string filter;
    for (const auto& f : request.filters)
        filter += (filter.empty() ? "" : "\n") + FilterName(f.name, f.patterns) + "\t" + FilterPattern(f.patterns);
    if (!filter.empty()) {
        chooser.filter(filter.c_str());
        chooser.filter_value(request.filterIndex);
    }
    // The initial name's folder is where the chooser starts.
    std::string dir = request.initialDir, name = request.fileName;
    if (size_t slash = name.rfind('/'); slash != std::string::npos) {
        dir = slash == 0 ? "/" : name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    if (!dir.empty()) chooser.directory(dir.c_str());
    if (!name.empty()) chooser.preset_file(name.c_str());
    VTRACE(trace::Dialog, "FltkChooser").Str("dir", dir).Str("name", name).Str("filter", filter).Bool("own", OwnChooserForced());
    int rc = chooser.show();
    const char* chosen = rc == 0 ? chooser.filename() : nullptr;
    VTRACE(trace::Dialog, "FltkChooser").Int("rc", rc).Str("path", chosen);
    if (!chosen || !*chosen) return false;
    path = chosen;
    return true;
}

}  // namespace fltk
