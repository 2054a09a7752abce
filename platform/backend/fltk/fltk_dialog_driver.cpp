// The FLTK dialog driver: real modal windows for the layer's dialogs.
// Linking the FLTK backend registers it.
#include "platform/backend/fltk/fltk_dialog_driver.h"
#include "platform/backend/fltk/fltk_backend.h"
#include "platform/trace/trace.h"
#include "platform/user/dialog_input.h"
#include "platform/user/input.h"
#include "platform/user/user.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's macro would take the trace's Bool for itself.
#undef Bool

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fltk {

namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kPointsPerInch = 72.0;
// A wait is cut into pieces of at most this, so that a signal is seen
// within it.
constexpr double kMaxWaitSeconds = 0.1;
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The dialog's window; its close button closes the dialog.
class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(int x, int y, int w, int h, ShownDialog& dialog) : Fl_Double_Window(x, y, w, h), m_dialog(dialog)
    {
        callback(OnClose, &dialog);
    }

    ShownDialog& Dialog() { return m_dialog; }

private:
    static void OnClose(Fl_Widget*, void* data) { static_cast<ShownDialog*>(data)->actions.push_back(Action(Action::Kind::Close)); }

    ShownDialog& m_dialog;
};

// The key of the dialog's keyboard that an FLTK key is, 0 for none.
// Escape, Return, Tab and the arrows belong to the dialog whatever has the
// focus, the space bar unless an edit has it; in an edit the arrows move
// the cursor.
int DialogVk(int key, bool inEdit)
{
    switch (key) {
    case FL_Escape: return VK_ESCAPE;
    case FL_Enter:
    case FL_KP_Enter: return VK_RETURN;
    case FL_Tab:
    case 0xfe20: return VK_TAB;  // ISO_Left_Tab: Shift+Tab
    case FL_Left: return inEdit ? 0 : VK_LEFT;
    case FL_Up: return inEdit ? 0 : VK_UP;
    case FL_Right: return inEdit ? 0 : VK_RIGHT;
    case FL_Down: return inEdit ? 0 : VK_DOWN;
    case ' ': return inEdit ? 0 : VK_SPACE;
    default: return 0;
    }
}

// Sees every event before the widgets do: the dialog's keys go to the
// layer, which moves the focus and clicks (FLTK's own navigation and its
// buttons' space bar never see them).
int Dispatch(int event, Fl_Window* window)
{
    auto* dialog = dynamic_cast<DialogWindow*>(window);
    if (dialog && (event == FL_KEYBOARD || event == FL_SHORTCUT)) {
        bool inEdit = dynamic_cast<Fl_Input*>(Fl::focus()) != nullptr;
        bool plain = !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META));
        if (int vk = plain ? DialogVk(Fl::event_key(), inEdit) : 0) {
            bool shift = (Fl::event_state() & FL_SHIFT) != 0 || Fl::event_key() == 0xfe20;
            dialog->Dialog().actions.push_back(Action(Action::Kind::Key, 0, vk, {}, shift));
            return 1;
        }
    }
    return Fl::handle_(event, window);
}

FltkDialogs g_driver;

// The program's icon for every FLTK window, as RGBA bytes.
void SetDefaultIcon()
{
    const backend::IconImage* icon = backend::ProgramIcon();
    if (!icon || icon->width <= 0 || icon->height <= 0) return;
    std::vector<unsigned char> rgba = RgbaBytes(*icon);
    Fl_RGB_Image image(rgba.data(), icon->width, icon->height, 4);
    Fl_Window::default_icon(&image);  // FLTK keeps a copy
}

// A window takes the program's class in both parts of WM_CLASS (FLTK
// writes the class part capitalised).
void Identify(Fl_Window* window)
{
    std::string cls = backend::ProgramClass();
    XClassHint hint{cls.data(), cls.data()};
    XSetClassHint(fl_display, fl_xid(window), &hint);
}

// Every FLTK window, the dialogs and FLTK's own (its chooser, its alerts),
// takes the program's class as it appears: this check runs before each of
// FLTK's waits, the first one after the window shows included, before
// FLTK flushes what it drew. A window shown again has a new X window,
// which is named again.
void IdentifyShown(void*)
{
    using Named = std::pair<const Fl_Window*, Window>;
    static std::vector<Named> named;
    std::vector<Named> now;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        Named one{w, fl_xid(w)};
        if (!one.second) continue;
        if (std::find(named.begin(), named.end(), one) == named.end()) Identify(w);
        now.push_back(one);
    }
    named = std::move(now);
}

// A signal: the layer's loop ends the run at its next turn, as WM_CLOSE
// to the dialog. A window of FLTK's own that is modal over the dialog (an
// alert, FLTK's chooser) would keep that turn from coming: it is closed as
// its close button closes it. The chooser's own loops look at the signal
// themselves (user::SignalPending).
void OnSignal(FL_SOCKET, void*)
{
    user::DrainSignalPipe();
    if (!user::SignalPending()) return;
    Fl_Window* modal = Fl::modal();
    bool foreign = modal && !dynamic_cast<DialogWindow*>(modal);
    VTRACE(trace::Dialog, "FltkSignal").Bool("closes", foreign);
    if (foreign) modal->do_callback();
}

// Where a dialog opens: centred on the work area of the monitor that has
// the pointer (a dialog larger than it from its top left).
void Centre(Fl_Window* window)
{
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    window->position(x + std::max(0, (w - window->w()) / 2), y + std::max(0, (h - window->h()) / 2));
}

}  // namespace

int FontPixels(int pointSize)
{
    return static_cast<int>(std::lround((pointSize > 0 ? pointSize : 8) * kScreenDpi / kPointsPerInch));
}

bool OwnChooserForced()
{
    const char* v = std::getenv("VISTRANE_FILE_CHOOSER");
    return v && std::strcmp(v, "fltk") == 0;
}

// FLTK would end the process in its own words when it cannot open its
// display; opening it here first ends it in the layer's.
bool OpenDisplay()
{
    static int state = 0;  // 0 not tried, 1 open, -1 none
    if (state == 0) {
        Display* display = XOpenDisplay(nullptr);
        state = display ? 1 : -1;
        if (display) {
            fl_open_display(display);
            static const std::string cls = backend::ProgramClass();
            Fl_Window::default_xclass(cls.c_str());
            SetDefaultIcon();
            Fl::add_check(IdentifyShown);
            if (user::SignalFd() >= 0) Fl::add_fd(user::SignalFd(), FL_READ, OnSignal);
        } else {
            // The dialogs are X windows: without an X server there is no
            // configuring at all.
            VTRACE(trace::Dialog, "FltkOpenDisplay").Str("warn", "no display").Bool("result", false);
            const char* name = std::getenv("DISPLAY");
            backend::CannotOpenDisplay(name && *name ? std::string("no X server answers at DISPLAY=\"") + name + "\""
                                                     : std::string("DISPLAY is not set"));
        }
    }
    return state > 0;
}

FltkDialogs::FltkDialogs()
{
    backend::SetDialogDriver(this);
    Fl::event_dispatch(Dispatch);
}

FltkDialogs::~FltkDialogs()
{
    if (backend::GetDialogDriver() == this) backend::SetDialogDriver(nullptr);
}

// Windows's average character width: the width of the 52 letters, over 26,
// plus one, halved.
void FltkDialogs::FontUnits(const std::string&, int pointSize, int& cx, int& cy)
{
    cx = cy = 0;
    if (!OpenDisplay()) return;
    fl_font(FL_HELVETICA, FontPixels(pointSize));
    int letters = static_cast<int>(std::lround(fl_width(kAlphabet)));
    cx = (letters / 26 + 1) / 2;
    cy = fl_height();
}

bool FltkDialogs::ShowDialog(const backend::DialogView& view)
{
    if (!OpenDisplay()) return false;
    auto shown = std::make_unique<ShownDialog>();
    shown->hwnd = view.hwnd;
    shown->fontPixels = FontPixels(view.pointSize);
    auto* window = new DialogWindow(view.rect.left, view.rect.top, view.rect.right - view.rect.left,
                                    view.rect.bottom - view.rect.top, *shown);
    shown->window = window;
    window->copy_label(view.caption.c_str());
    window->labelsize(shown->fontPixels);
    for (const backend::DialogControl& c : view.controls) {
        auto item = std::make_unique<Item>();
        item->dialog = shown.get();
        item->control = c;
        MakeWidget(*item, shown->fontPixels);
        shown->items.push_back(std::move(item));
    }
    window->end();
    window->set_modal();
    Centre(window);
    window->show();
    window->wait_for_expose();
    if (view.focus >= 0 && static_cast<size_t>(view.focus) < shown->items.size()) {
        if (Fl_Widget* w = shown->items[static_cast<size_t>(view.focus)]->widget) Fl::focus(w);
    }
    Fl::flush();
    VTRACE(trace::Dialog, "FltkDialogShown")
        .UInt("xid", static_cast<unsigned long long>(fl_xid(window)))
        .Int("x", window->x())
        .Int("y", window->y())
        .Int("w", window->w())
        .Int("h", window->h())
        .Int("font", shown->fontPixels);
    m_dialogs[view.hwnd] = std::move(shown);
    return true;
}

void FltkDialogs::ControlChanged(HWND dialog, const backend::DialogControl& control)
{
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return;
    for (auto& item : it->second->items) {
        if (item->control.hwnd != control.hwnd) continue;
        item->control = control;
        UpdateWidget(*item);
    }
}

// The layer's focus, whatever FLTK's widget would say to it: a widget that
// takes no focus of its own (a text) then has it too, and shows nothing.
void FltkDialogs::FocusChanged(HWND dialog, HWND control)
{
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return;
    ShownDialog& shown = *it->second;
    Fl_Widget* focus = shown.window;
    for (auto& item : shown.items)
        if (item->control.hwnd == control && item->widget) focus = item->widget;
    Fl::focus(focus);
    shown.window->redraw();
}

// One action at a time: the layer looks whether the dialog has ended
// before it asks for the next.
void FltkDialogs::WaitDialogInput(HWND dialog, int64_t deadline)
{
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) {
        user::DialogAbort(dialog);
        return;
    }
    ShownDialog& shown = *it->second;
    if (shown.actions.empty()) {
        double wait = kMaxWaitSeconds;
        if (deadline >= 0) {
            int64_t now = backend::Get().NowMicros();
            wait = std::clamp(static_cast<double>(deadline - now) / 1e6, 0.0, kMaxWaitSeconds);
        }
        Fl::wait(wait);
    }
    if (shown.actions.empty()) return;
    Action a = shown.actions.front();
    shown.actions.pop_front();
    switch (a.kind) {
    case Action::Kind::Click: user::DialogClick(dialog, a.id); break;
    case Action::Kind::Typed: user::DialogTyped(dialog, a.id, a.text.c_str()); break;
    case Action::Kind::Key: user::DialogKey(dialog, a.vk, a.shift); break;
    case Action::Kind::Close: user::DialogClose(dialog); break;
    }
}

void FltkDialogs::HideDialog(HWND dialog)
{
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return;
    std::unique_ptr<ShownDialog> shown = std::move(it->second);
    m_dialogs.erase(it);
    shown->window->hide();
    delete shown->window;  // its widgets with it; nothing of FLTK is running a callback now
    Fl::flush();
    Fl::wait(0);
}

}  // namespace fltk
