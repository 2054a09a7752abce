// The file-open chooser (FLTK backend): GTK 2's open dialog
// (gtk_file_chooser.cpp) when GTK 2 can be had and FLTK's own is not asked
// for, else FLTK's Fl_File_Chooser.
//
// Both are open dialogs: they start in the folder of the initial name with
// that file selected, so OK untouched gives the same path back, and both
// take a typed name of a file that does not exist (GTK's open dialog in
// its location field; FLTK's in its CREATE mode, without its new-folder
// button). A choice that the layer refuses (request.accept) is said in a
// message over the chooser, and the chooser goes on with the same folder
// and name. A signal (SIGTERM and the like) ends either chooser, and the
// message, as a cancel does: the dialog behind then closes as the signal
// asks.
#include "platform/backend/fltk/fltk_backend.h"
#include "platform/backend/fltk/fltk_dialog_driver.h"
#include "platform/backend/fltk/gtk_file_chooser.h"
#include "platform/trace/trace.h"
#include "platform/user/input.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/fl_ask.H>

#include <cstring>
#include <filesystem>

namespace fltk {

namespace {

// A filter's name without the patterns that it ends with in parentheses
// ("Animation files (*.kfm)" gives "Animation files "), so that they show
// once when the chooser adds them.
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

// Where the chooser starts: the initial name's folder (the initial folder,
// else the working one, for a name without a folder or one whose folder is
// gone) and the name in it.
struct Start {
    std::string dir;
    std::string name;
};

Start StartOf(const std::string& initialDir, const std::string& fileName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = initialDir.empty() ? fs::current_path(ec) : fs::path(initialDir);
    fs::path file(fileName);
    Start s;
    s.name = file.filename().string();
    fs::path dir = file.has_parent_path() ? (file.is_absolute() ? file.parent_path() : base / file.parent_path()) : base;
    s.dir = (fs::is_directory(dir, ec) ? dir : base).lexically_normal().string();
    return s;
}

std::string Join(const Start& s) { return s.dir.empty() || s.dir.back() == '/' ? s.dir + s.name : s.dir + "/" + s.name; }

// The layer's word on the chooser's answer: true with the path to return,
// false with the problem to show.
bool Take(const backend::FileChooserRequest& request, const std::string& chosen, std::string& path, std::string& problem)
{
    path = request.accept ? request.accept(chosen, problem) : chosen;
    if (problem.empty()) return true;
    VTRACE(trace::Dialog, "FltkChooserRefused").Str("chosen", chosen).Str("problem", problem);
    return false;
}

Fl_File_Input* FindNameField(Fl_Group* group)
{
    for (int i = 0; i < group->children(); i++) {
        Fl_Widget* w = group->child(i);
        if (auto* input = dynamic_cast<Fl_File_Input*>(w)) return input;
        if (Fl_Group* inner = w->as_group())
            if (Fl_File_Input* input = FindNameField(inner)) return input;
    }
    return nullptr;
}

// Fl_File_Chooser shows the whole path in its name field, all of it
// selected; the file's name alone is selected instead, so that a name typed
// there replaces it in the same folder.
void SelectFileName(const std::string& title)
{
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (!w->label() || title != w->label()) continue;
        Fl_File_Input* field = FindNameField(w);
        if (!field || !field->value()) continue;
        const char* text = field->value();
        const char* slash = std::strrchr(text, '/');
        int from = slash ? static_cast<int>(slash - text) + 1 : 0;
        field->position(field->size(), from);
        return;
    }
}

bool ChooseWithFltk(const backend::FileChooserRequest& request, const std::string& title, const Start& start,
                    std::string& path)
{
    // Fl_File_Chooser takes its filters as "name (pattern)", one a tab.
    std::string filter;
    for (const auto& f : request.filters) {
        std::string name = FilterName(f.name, f.patterns);
        if (!name.empty() && name.back() != ' ') name += ' ';
        filter += (filter.empty() ? "" : "\t") + name + "(" + FilterPattern(f.patterns) + ")";
    }
    Fl_File_Chooser chooser(start.dir.c_str(), filter.empty() ? "*" : filter.c_str(),
                            request.mustExist ? Fl_File_Chooser::SINGLE : Fl_File_Chooser::CREATE, title.c_str());
    chooser.preview(0);
    chooser.ok_label("Open");
    // An open dialog makes no folders.
    chooser.newButton->hide();
    if (!request.filters.empty()) chooser.filter_value(request.filterIndex);
    // A full path: the chooser opens its folder and shows the name
    // selected, and OK untouched gives the path back. Without a name, the
    // folder with its slash, ready for a name typed after it.
    chooser.value(start.name.empty() ? Join(start).append(start.dir.empty() || start.dir.back() == '/' ? "" : "/").c_str()
                                     : Join(start).c_str());
    VTRACE(trace::Dialog, "FltkChooser").Str("kind", "fltk").Str("dir", start.dir).Str("name", start.name).Str("filter", filter);
    chooser.show();
    SelectFileName(title);
    for (;;) {
        // A signal closes FLTK's modal windows (OpenDisplay); the chooser
        // may not be the one that is modal.
        while (chooser.shown() && !user::SignalPending()) Fl::wait();
        if (user::SignalPending()) {
            chooser.hide();
            VTRACE(trace::Dialog, "FltkChooser").Str("warn", "ended by a signal");
            return false;
        }
        const char* chosen = chooser.count() > 0 ? chooser.value() : nullptr;
        VTRACE(trace::Dialog, "FltkChooser").Str("path", chosen);
        if (!chosen || !*chosen) return false;
        std::string answer = chosen, problem;
        if (Take(request, answer, path, problem)) return true;
        // OK closed the chooser: it comes back as it was, and the message
        // shows over it.
        chooser.value(answer.c_str());
        chooser.show();
        SelectFileName(title);
        // The signal's wake-up may have been taken already: FLTK's alert
        // would then wait for the user.
        if (user::SignalPending()) continue;
        fl_message_title(title.c_str());
        fl_alert("%s", problem.c_str());
    }
}

}  // namespace

bool FltkDialogs::ChooseFile(const backend::FileChooserRequest& request, std::string& path)
{
    if (!OpenDisplay()) return false;
    std::string title = request.title.empty() ? "Open" : request.title;
    Start start = StartOf(request.initialDir, request.fileName);
    if (OwnChooserForced() || !GtkChooserAvailable()) return ChooseWithFltk(request, title, start, path);
    // GTK's dialog is modal to GTK alone: the dialog behind it takes no
    // input meanwhile, and goes on drawing itself.
    auto owner = m_dialogs.find(request.owner);
    Fl_Double_Window* behind = owner != m_dialogs.end() ? owner->second->window : nullptr;
    if (behind) behind->deactivate();
    bool chosen = ChooseWithGtk(request, title, start.dir, start.name, path);
    if (behind) behind->activate();
    return chosen;
}

}  // namespace fltk
