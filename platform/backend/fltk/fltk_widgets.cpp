// The widgets that show a dialog's controls (FLTK backend). The layer owns
// every state: buttons are of FLTK's normal type, so that a click changes
// nothing by itself; the layer's answer comes back through UpdateWidget.
#include "platform/backend/fltk/fltk_dialog_driver.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace fltk {

namespace {

using Kind = backend::DialogControl::Kind;

// A group box: an engraved frame whose top edge runs through the middle of
// its label, the label a character's width in from the left.
class GroupFrame : public Fl_Widget {
public:
    GroupFrame(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

protected:
    // Works from back to front: the frame, then a strip in the parent's colour that cuts the
    // frame's top edge, then the text in that gap. An empty label leaves the edge whole.
    void draw() override
    {
        fl_font(labelfont(), labelsize());
        int text = fl_height();
        // Half the text height comes off the frame's height as well, so its bottom stays at y() +
        // h(): with a 14-pixel font and h() 50 the frame starts 7 down and is 43 high.
        int top = y() + text / 2;
        fl_draw_box(FL_ENGRAVED_FRAME, x(), top, w(), h() - text / 2, color());
        const char* l = label();
        if (!l || !*l) return;
        int indent = static_cast<int>(fl_width("x")) + 2;
        int width = static_cast<int>(fl_width(l)) + 4;
        fl_color(parent() ? parent()->color() : color());
        fl_rectf(x() + indent, y(), width, text);
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(l, x() + indent + 2, y() + text - fl_descent());
    }
};

// A push button; while it is the dialog's default one (the layer moves
// that with the focus) it shows the Return arrow, as Fl_Return_Button does.
class PushButton : public Fl_Button {
public:
    // The item is held by reference, so it must outlive the button and keep its address;
    // ShownDialog holds items through unique_ptr, and HideDialog deletes the window before they
    // go.
    PushButton(int x, int y, int w, int h, const Item& item) : Fl_Button(x, y, w, h), m_item(item) {}

protected:
    void draw() override
    {
        // The kind is read at each draw, so a control that becomes or stops being the default
        // needs a redraw, not a new widget.
        if (m_item.control.kind != Kind::DefaultButton) return Fl_Button::draw();
        draw_box(value() ? (down_box() ? down_box() : fl_down(box())) : box(), value() ? selection_color() : color());
        // A 75 by 23 button gets a 23-pixel arrow; one 30 wide gets 10, so the label keeps about
        // two thirds of the width.
        int arrow = std::min(h(), w() / 3);
        fl_draw_symbol("@returnarrow", x() + w() - arrow - 4, y() + (h() - arrow) / 2, arrow, arrow,
                       active_r() ? labelcolor() : fl_inactive(labelcolor()));
        draw_label(x(), y(), w() - arrow + 4, h());
        if (Fl::focus() == this) draw_focus();
    }

private:
    const Item& m_item;
};

// '@' starts a symbol in an FLTK label; "@@" is the character itself.
std::string LabelText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '@') out += '@';
    }
    return out;
}

// Only queues the click. WaitDialogInput passes it on after Fl::wait has returned, so the layer
// may end the dialog, and delete this widget, outside its callback.
void OnButton(Fl_Widget*, void* data)
{
    auto* item = static_cast<Item*>(data);
    item->dialog->actions.push_back(Action(Action::Kind::Click, item->control.id));
}

// The action takes its own copy of the text, so each queued change keeps what the edit held at
// that moment.
void OnInput(Fl_Widget* w, void* data)
{
    auto* item = static_cast<Item*>(data);
    item->dialog->actions.push_back(Action(Action::Kind::Typed, item->control.id, 0, static_cast<Fl_Input*>(w)->value()));
}

// Fl_RGB_Image refers to the bytes without copying them, so they are kept in the item beside the
// image.
void MakeImage(Item& item)
{
    const backend::IconImage* icon = item.control.icon;
    if (!icon || icon->width <= 0 || icon->height <= 0) return;
    item.pixels = RgbaBytes(*icon);
    item.image = std::make_unique<Fl_RGB_Image>(item.pixels.data(), icon->width, icon->height, 4);
}

// 0 is left and 2 is right; any other value sets neither flag, which FLTK draws centred.
Fl_Align TextAlign(int align)
{
    Fl_Align a = FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP;
    if (align == 0) a |= FL_ALIGN_LEFT;
    if (align == 2) a |= FL_ALIGN_RIGHT;
    return a;
}

}  // namespace

// Shifts pick the channels, whatever the machine's byte order: 0x80FF2010 gives FF 20 10 80.
std::vector<unsigned char> RgbaBytes(const backend::IconImage& icon)
{
    std::vector<unsigned char> rgba(icon.argb.size() * 4);
    for (size_t i = 0; i < icon.argb.size(); i++) {
        uint32_t p = icon.argb[i];
        rgba[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(p);
        rgba[i * 4 + 3] = static_cast<unsigned char>(p >> 24);
    }
    return rgba;
}

// ShowDialog calls this between creating the window and its end(), so the new widget joins that
// window, which then owns it. Callbacks keep the item's address.
Fl_Widget* MakeWidget(Item& item, int fontPixels)
{
    const backend::DialogControl& c = item.control;
    int x = c.rect.left, y = c.rect.top, w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
    Fl_Widget* widget = nullptr;
    switch (c.kind) {
    case Kind::PushButton:
    case Kind::DefaultButton: widget = new PushButton(x, y, w, h, item); break;
    case Kind::CheckBox: widget = new Fl_Check_Button(x, y, w, h); break;
    case Kind::RadioButton: widget = new Fl_Round_Button(x, y, w, h); break;
    case Kind::GroupBox: widget = new GroupFrame(x, y, w, h); break;
    case Kind::Edit: {
        auto* input = new Fl_Input(x, y, w, h);
        input->textsize(fontPixels);
        input->when(FL_WHEN_CHANGED);
        input->callback(OnInput, &item);
        widget = input;
        break;
    }
    case Kind::Text: {
        auto* box = new Fl_Box(x, y, w, h);
        box->align(TextAlign(c.align));
        widget = box;
        break;
    }
    case Kind::Icon: {
        auto* box = new Fl_Box(x, y, w, h);
        MakeImage(item);
        if (item.image) box->image(item.image.get());
        box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_LEFT);
        widget = box;
        break;
    }
    case Kind::Other: return nullptr;
    }
    widget->labelsize(fontPixels);
    widget->labelfont(FL_HELVETICA);
    // Check and round buttons derive from Fl_Button too, so they also get the normal type and the
    // click callback here.
    if (auto* button = dynamic_cast<Fl_Button*>(widget)) {
        button->type(FL_NORMAL_BUTTON);
        button->callback(OnButton, &item);
    }
    if (!c.tabStop) widget->clear_visible_focus();
    item.widget = widget;
    // Needs item.widget set first, as UpdateWidget returns at once without one.
    UpdateWidget(item);
    return widget;
}

void UpdateWidget(Item& item)
{
    const backend::DialogControl& c = item.control;
    Fl_Widget* w = item.widget;
    if (!w) return;
    if (c.kind == Kind::Edit) {
        auto* input = static_cast<Fl_Input*>(w);
        // When the layer echoes what was just typed, the texts match and the cursor stays put;
        // setting the value again would send it to the start at every key.
        if (c.text != input->value()) {
            input->value(c.text.c_str());
            input->position(0);  // the start of a long path shows
        }
    } else if (c.kind != Kind::Icon) {
        // The escaped text is a temporary, so FLTK has to keep its own copy.
        w->copy_label(LabelText(c.text).c_str());
    }
    if (auto* button = dynamic_cast<Fl_Button*>(w)) button->value(c.check != 0);
    if (c.enabled) w->activate();
    else w->deactivate();
    if (c.visible) w->show();
    else w->hide();
    if (c.tabStop) w->set_visible_focus();
    else w->clear_visible_focus();
    // Asked for every time, because a change of kind alone alters none of the widget's own state.
    w->redraw();
}

}  // namespace fltk
