// GTK 2's open dialog for the FLTK backend, loaded at run time as FLTK
// loads it for its own GTK chooser: where GTK 2 is not installed, nothing
// changes but the chooser (FLTK's own is used instead).
//
// It is GTK's open dialog (an "Open" button, no name field, no new-folder
// button) that starts in the initial name's folder with that file
// selected, so OK untouched gives the same path back, and still takes a
// typed name of a file that does not exist (its location field, Ctrl+L or
// any typing, does). A choice that the layer refuses is said in a message
// over the chooser, which stays open.
//
// Both windows run in loops of our own, which turn GTK's events and FLTK's
// in turn (so the dialog behind goes on drawing itself) and end as a
// cancel does on a signal (user::SignalPending; FLTK's wait wakes on it).
// Neither is run by gtk_dialog_run, and neither is destroyed by GTK:
// Escape and the close button become a response, and the window stays
// for us to destroy once.
//
// The few GTK and GLib functions used are declared here by their C
// signatures, and looked up by name; the numbers are GTK 2's.
#include "platform/backend/fltk/gtk_file_chooser.h"
#include "platform/backend/fltk/fltk_dialog_driver.h"
#include "platform/trace/trace.h"
#include "platform/user/input.h"

#include <FL/Fl.H>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fltk {

namespace {

constexpr const char* kGtkLibrary = "libgtk-x11-2.0.so.0";

constexpr int kActionOpen = 0;          // GTK_FILE_CHOOSER_ACTION_OPEN
constexpr int kResponseNone = -1;       // GTK_RESPONSE_NONE
constexpr int kResponseAccept = -3;     // GTK_RESPONSE_ACCEPT
constexpr int kResponseCancel = -6;     // GTK_RESPONSE_CANCEL
constexpr int kDialogModal = 1;         // GTK_DIALOG_MODAL
constexpr int kDestroyWithParent = 2;   // GTK_DIALOG_DESTROY_WITH_PARENT
constexpr int kMessageError = 3;        // GTK_MESSAGE_ERROR
constexpr int kButtonsClose = 2;        // GTK_BUTTONS_CLOSE
constexpr const char* kStockCancel = "gtk-cancel";
constexpr const char* kStockOpen = "gtk-open";
// How long the loop waits for FLTK between turns of GTK's (seconds).
constexpr double kTurnSeconds = 0.01;

using Widget = void;
using ResponseHandler = void (*)(Widget* dialog, int response, void* data);

struct Gtk {
    int (*init_check)(int*, char***);
    Widget* (*file_chooser_dialog_new)(const char*, Widget*, int, const char*, ...);
    int (*file_chooser_set_filename)(Widget*, const char*);
    int (*file_chooser_set_current_folder)(Widget*, const char*);
    char* (*file_chooser_get_filename)(Widget*);
    void* (*file_filter_new)();
    void (*file_filter_set_name)(void*, const char*);
    void (*file_filter_add_pattern)(void*, const char*);
    void (*file_chooser_add_filter)(Widget*, void*);
    void (*file_chooser_set_filter)(Widget*, void*);
    void (*dialog_set_default_response)(Widget*, int);
    Widget* (*message_dialog_new)(Widget*, int, int, int, const char*, ...);
    void (*window_set_title)(Widget*, const char*);
    void (*window_present)(Widget*);
    void (*widget_show)(Widget*);
    void (*widget_destroy)(Widget*);
    int (*events_pending)();
    int (*main_iteration_do)(int);
    unsigned long (*signal_connect_data)(void*, const char*, void (*)(), void*, void*, int);
    void (*g_free)(void*);
    void (*set_prgname)(const char*);
    void (*set_program_class)(const char*);
    void* (*pixbuf_new_from_data)(const unsigned char*, int, int, int, int, int, int, void (*)(unsigned char*, void*), void*);
    void (*window_set_default_icon)(void*);
    void (*object_unref)(void*);
};

template <typename F>
bool Look(void* lib, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// The program's icon on GTK's windows: RGBA rows for a pixbuf, which
// keeps no copy of them.
void SetDefaultIcon(const Gtk& gtk)
{
    const backend::IconImage* icon = backend::ProgramIcon();
    if (!icon || icon->width <= 0 || icon->height <= 0) return;
    static const std::vector<unsigned char> rgba = RgbaBytes(*icon);
    constexpr int kRgb = 0;  // GDK_COLORSPACE_RGB
    void* pixbuf = gtk.pixbuf_new_from_data(rgba.data(), kRgb, 1, 8, icon->width, icon->height, icon->width * 4, nullptr, nullptr);
    if (!pixbuf) return;
    gtk.window_set_default_icon(pixbuf);  // holds its own reference
    gtk.object_unref(pixbuf);
}

// GTK 2, loaded and started on the display; NULL when it cannot be had.
const Gtk* LoadGtk()
{
    static Gtk gtk;
    static int state = 0;  // 0 not tried, 1 ready, -1 none
    if (state != 0) return state > 0 ? &gtk : nullptr;
    state = -1;
    void* lib = dlopen(kGtkLibrary, RTLD_LAZY | RTLD_GLOBAL);
    if (!lib) {
        VTRACE(trace::Dialog, "GtkChooser").Str("warn", "GTK 2 is not installed").Bool("result", false);
        return nullptr;
    }
    bool all = Look(lib, "gtk_init_check", gtk.init_check) &&
               Look(lib, "gtk_file_chooser_dialog_new", gtk.file_chooser_dialog_new) &&
               Look(lib, "gtk_file_chooser_set_filename", gtk.file_chooser_set_filename) &&
               Look(lib, "gtk_file_chooser_set_current_folder", gtk.file_chooser_set_current_folder) &&
               Look(lib, "gtk_file_chooser_get_filename", gtk.file_chooser_get_filename) &&
               Look(lib, "gtk_file_filter_new", gtk.file_filter_new) &&
               Look(lib, "gtk_file_filter_set_name", gtk.file_filter_set_name) &&
               Look(lib, "gtk_file_filter_add_pattern", gtk.file_filter_add_pattern) &&
               Look(lib, "gtk_file_chooser_add_filter", gtk.file_chooser_add_filter) &&
               Look(lib, "gtk_file_chooser_set_filter", gtk.file_chooser_set_filter) &&
               Look(lib, "gtk_dialog_set_default_response", gtk.dialog_set_default_response) &&
               Look(lib, "gtk_message_dialog_new", gtk.message_dialog_new) &&
               Look(lib, "gtk_window_set_title", gtk.window_set_title) &&
               Look(lib, "gtk_window_present", gtk.window_present) &&
               Look(lib, "gtk_widget_show", gtk.widget_show) &&
               Look(lib, "gtk_widget_destroy", gtk.widget_destroy) &&
               Look(lib, "gtk_events_pending", gtk.events_pending) &&
               Look(lib, "gtk_main_iteration_do", gtk.main_iteration_do) &&
               Look(lib, "g_signal_connect_data", gtk.signal_connect_data) &&
               Look(lib, "g_free", gtk.g_free) && Look(lib, "g_set_prgname", gtk.set_prgname) &&
               Look(lib, "gdk_set_program_class", gtk.set_program_class) &&
               Look(lib, "gdk_pixbuf_new_from_data", gtk.pixbuf_new_from_data) &&
               Look(lib, "gtk_window_set_default_icon", gtk.window_set_default_icon) &&
               Look(lib, "g_object_unref", gtk.object_unref);
    // GTK's windows are known by the program's class too.
    static const std::string cls = backend::ProgramClass();
    if (all) gtk.set_prgname(cls.c_str());
    if (!all || !gtk.init_check(nullptr, nullptr)) {
        VTRACE(trace::Dialog, "GtkChooser").Str("warn", all ? "GTK 2 cannot start" : "GTK 2 lacks a call").Bool("result", false);
        return nullptr;
    }
    gtk.set_program_class(cls.c_str());
    SetDefaultIcon(gtk);
    state = 1;
    return &gtk;
}

void Flush(const Gtk& gtk)
{
    while (gtk.events_pending()) gtk.main_iteration_do(0);
}

void OnResponse(Widget*, int response, void* data) { *static_cast<int*>(data) = response; }

// GtkDialog answers a delete event (the close button, or Escape, which
// makes one) with a response and then lets GTK destroy the window; kept
// alive here, it is destroyed once, by its owner.
int KeepOnDelete(Widget*, void*, void*) { return 1; }

// A dialog's responses go to *response, and GTK does not destroy it.
void Watch(const Gtk& gtk, Widget* dialog, int* response)
{
    gtk.signal_connect_data(dialog, "response", reinterpret_cast<void (*)()>(&OnResponse), response, nullptr, 0);
    gtk.signal_connect_data(dialog, "delete-event", reinterpret_cast<void (*)()>(&KeepOnDelete), nullptr, nullptr, 0);
}

// GTK's patterns match case as it stands; a film is a film whatever the
// case of its name ("UPPER.KFM", as FLTK's chooser and Windows' list it):
// each letter becomes a bracket of both cases ("*.kfm": "*.[kK][fF][mM]").
// A bracket of the pattern's own stays as it is.
std::string EitherCase(const std::string& pattern)
{
    std::string out;
    bool inBracket = false;
    for (char c : pattern) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (inBracket || !letter) {
            out += c;
            if (c == '[') inBracket = true;
            else if (c == ']') inBracket = false;
            continue;
        }
        char lower = static_cast<char>(c | 0x20), upper = static_cast<char>(c & ~0x20);
        out += '[';
        out += lower;
        out += upper;
        out += ']';
    }
    return out;
}

// The next response of a shown dialog (Watch), while FLTK's windows go on
// drawing themselves (the dialog behind it is inactive meanwhile); Cancel
// when a signal comes.
int NextResponse(const Gtk& gtk, Widget* dialog, int& response)
{
    response = kResponseNone;
    gtk.window_present(dialog);
    while (response == kResponseNone) {
        if (user::SignalPending()) {
            VTRACE(trace::Dialog, "GtkChooser").Str("warn", "ended by a signal");
            response = kResponseCancel;
        } else if (gtk.events_pending()) {
            gtk.main_iteration_do(0);
        } else {
            Fl::wait(kTurnSeconds);
        }
    }
    return response;
}

void SayProblem(const Gtk& gtk, Widget* chooser, const std::string& title, const std::string& problem)
{
    Widget* message = gtk.message_dialog_new(chooser, kDialogModal | kDestroyWithParent, kMessageError, kButtonsClose, "%s",
                                             problem.c_str());
    if (!message) return;
    gtk.window_set_title(message, title.c_str());
    int response = kResponseNone;
    Watch(gtk, message, &response);
    gtk.widget_show(message);
    NextResponse(gtk, message, response);
    gtk.widget_destroy(message);
    Flush(gtk);
}

}  // namespace

bool GtkChooserAvailable() { return LoadGtk() != nullptr; }

bool ChooseWithGtk(const backend::FileChooserRequest& request, const std::string& title, const std::string& dir,
                   const std::string& name, std::string& path)
{
    const Gtk* gtk = LoadGtk();
    if (!gtk) return false;
    Widget* chooser = gtk->file_chooser_dialog_new(title.c_str(), nullptr, kActionOpen, kStockCancel, kResponseCancel,
                                                   kStockOpen, kResponseAccept, nullptr);
    if (!chooser) return false;
    gtk->dialog_set_default_response(chooser, kResponseAccept);
    int response = kResponseNone;
    Watch(*gtk, chooser, &response);
    for (size_t i = 0; i < request.filters.size(); i++) {
        void* filter = gtk->file_filter_new();
        gtk->file_filter_set_name(filter, request.filters[i].name.c_str());
        const std::string& patterns = request.filters[i].patterns;
        for (size_t from = 0; from <= patterns.size();) {
            size_t semicolon = patterns.find(';', from);
            std::string one = patterns.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from);
            if (!one.empty()) gtk->file_filter_add_pattern(filter, EitherCase(one).c_str());
            if (semicolon == std::string::npos) break;
            from = semicolon + 1;
        }
        gtk->file_chooser_add_filter(chooser, filter);
        if (static_cast<int>(i) == request.filterIndex) gtk->file_chooser_set_filter(chooser, filter);
    }
    // An existing file is selected in its folder; for another name GTK has
    // no field to put it in: its folder shows.
    std::error_code ec;
    std::string initial = name.empty() ? "" : (std::filesystem::path(dir) / name).string();
    if (!initial.empty() && std::filesystem::is_regular_file(initial, ec)) gtk->file_chooser_set_filename(chooser, initial.c_str());
    else if (!dir.empty()) gtk->file_chooser_set_current_folder(chooser, dir.c_str());
    gtk->widget_show(chooser);
    VTRACE(trace::Dialog, "FltkChooser").Str("kind", "gtk").Str("dir", dir).Str("name", name);

    bool chosen = false;
    while (NextResponse(*gtk, chooser, response) == kResponseAccept) {
        char* file = gtk->file_chooser_get_filename(chooser);
        std::string answer = file ? file : "";
        if (file) gtk->g_free(file);
        VTRACE(trace::Dialog, "FltkChooser").Str("path", answer);
        if (answer.empty()) continue;
        std::string problem;
        path = request.accept ? request.accept(answer, problem) : answer;
        if (problem.empty()) {
            chosen = true;
            break;
        }
        VTRACE(trace::Dialog, "FltkChooserRefused").Str("chosen", answer).Str("problem", problem);
        SayProblem(*gtk, chooser, title, problem);
    }
    gtk->widget_destroy(chooser);
    Flush(*gtk);
    return chosen;
}

}  // namespace fltk
