// The FLTK dialog driver: each dialog of the layer as an Fl_Double_Window
// whose widgets stand for its controls; the user's actions are queued by
// the widgets' callbacks and handed to the layer from WaitDialogInput.
#pragma once

#include "platform/backend/backend.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Fl_Widget;
class Fl_Double_Window;
class Fl_RGB_Image;

namespace fltk {

struct ShownDialog;

// What the user did, waiting for the layer.
struct Action {
    enum class Kind { Click, Typed, Key, Close };
    explicit Action(Kind k, int control = 0, int key = 0, std::string typed = {}, bool withShift = false)
        : kind(k), id(control), vk(key), shift(withShift), text(std::move(typed))
    {
    }
    Kind kind;
    int id;      // Click, Typed
    int vk;      // Key
    bool shift;  // Key: with Shift held
    std::string text;  // Typed
};

// One control and the widget that shows it.
struct Item {
    ShownDialog* dialog = nullptr;
    backend::DialogControl control;
    Fl_Widget* widget = nullptr;  // owned by the window; NULL for a kind that shows nothing
    std::unique_ptr<Fl_RGB_Image> image;
    std::vector<unsigned char> pixels;  // the image's RGBA bytes
};

struct ShownDialog {
    HWND hwnd = nullptr;
    Fl_Double_Window* window = nullptr;
    std::vector<std::unique_ptr<Item>> items;
    std::deque<Action> actions;
    int fontPixels = 11;
};

class FltkDialogs : public backend::DialogDriver {
public:
    FltkDialogs();
    ~FltkDialogs() override;

    void FontUnits(const std::string& face, int pointSize, int& cx, int& cy) override;
    bool ShowDialog(const backend::DialogView& view) override;
    void ControlChanged(HWND dialog, const backend::DialogControl& control) override;
    void FocusChanged(HWND dialog, HWND control) override;
    void WaitDialogInput(HWND dialog, int64_t deadline) override;
    void HideDialog(HWND dialog) override;
    bool ChooseFile(const backend::FileChooserRequest& request, std::string& path) override;  // fltk_file_chooser.cpp

private:
    std::map<HWND, std::unique_ptr<ShownDialog>> m_dialogs;
};

// The X display, opened on first use; false when there is none (no
// dialog can then be shown). Every FLTK window then takes the program's
// icon and class, and a signal closes the windows of FLTK's own that are
// modal over the dialog.
bool OpenDisplay();

// fltk_widgets.cpp: the widget for a control (NULL for one that shows
// nothing), made inside the current group, and bringing it up to date.
Fl_Widget* MakeWidget(Item& item, int fontPixels);
void UpdateWidget(Item& item);
// An icon's 0xAARRGGBB pixels as RGBA bytes, rows top to bottom.
std::vector<unsigned char> RgbaBytes(const backend::IconImage& icon);

}  // namespace fltk
