// MessageBox (user): a modal dialog made from a template of its own, laid
// out for its text, so that every dialog backend shows it and the headless
// script plays it like any other dialog ("ok" presses its OK button).
#include "platform/backend/backend.h"
#include "platform/kernel/kernel.h"
#include "platform/trace/trace.h"
#include "platform/user/dialogs.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The buttons of each MB_ type, left to right, and the answer that Escape
// and the close button give (0: they do nothing, as when a box has
// neither a Cancel nor only an OK button).
struct ButtonSet {
    std::vector<int> ids;
    int escape;
};

const ButtonSet kButtonSets[] = {
    /* MB_OK */ {{IDOK}, IDOK},
    /* MB_OKCANCEL */ {{IDOK, IDCANCEL}, IDCANCEL},
    /* MB_ABORTRETRYIGNORE */ {{IDABORT, IDRETRY, IDIGNORE}, 0},
    /* MB_YESNOCANCEL */ {{IDYES, IDNO, IDCANCEL}, IDCANCEL},
    /* MB_YESNO */ {{IDYES, IDNO}, 0},
    /* MB_RETRYCANCEL */ {{IDRETRY, IDCANCEL}, IDCANCEL},
};

const char* ButtonText(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    }
    return "";
}

// Layout in dialog units: a character is about 4 across and 8 down.
constexpr int kCharWidth = 4;
constexpr int kLineHeight = 8;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kTextToButtons = 10;
constexpr int kLineChars = 60;  // the text is wrapped at about this many characters
constexpr int kMinChars = 10;   // on the smallest screens
constexpr int kCaptionExtra = 40;  // the caption bar's buttons

const char kFont[] = "MS Sans Serif";
constexpr WORD kPointSize = 8;

// The text's lines as the box wraps them, at blanks and line breaks: the
// number of lines and the longest line's characters. Lines are about
// lineChars long, or as long as the longest word up to maxChars (a word
// longer than that shows cut).
void MeasureText(const std::string& text, int lineChars, int maxChars, int& lines, int& longest)
{
    std::vector<std::vector<int>> paragraphs(1);
    int limit = lineChars;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find_first_of(" \n", pos);
        int word = static_cast<int>((end == std::string::npos ? text.size() : end) - pos);
        paragraphs.back().push_back(std::min(word, maxChars));
        limit = std::max(limit, std::min(word, maxChars));
        if (end == std::string::npos) break;
        if (text[end] == '\n') paragraphs.emplace_back();
        pos = end + 1;
    }
    lines = 0;
    longest = 0;
    for (const auto& words : paragraphs) {
        int width = -1;
        lines++;
        for (int word : words) {
            if (width >= 0 && width + 1 + word > limit) {
                longest = std::max(longest, width);
                lines++;
                width = -1;
            }
            width += 1 + word;
        }
        longest = std::max(longest, width);
    }
}

std::map<HWND, const ButtonSet*>& Boxes()
{
    static std::map<HWND, const ButtonSet*> boxes;
    return boxes;
}

BOOL MessageBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: Boxes()[box] = reinterpret_cast<const ButtonSet*>(lParam); return TRUE;
    case WM_COMMAND: {
        auto it = Boxes().find(box);
        if (it == Boxes().end()) return FALSE;
        int id = LOWORD(wParam);
        const ButtonSet& set = *it->second;
        bool known = std::find(set.ids.begin(), set.ids.end(), id) != set.ids.end();
        if (!known && id == IDCANCEL) id = set.escape;
        else if (!known) id = 0;
        if (id != 0) EndDialog(box, id);
        return TRUE;
    }
    case WM_NCDESTROY: Boxes().erase(box); return FALSE;
    }
    return FALSE;
}

}  // namespace

// MessageBox (user)
// The type's buttons (MB_OK .. MB_RETRYCANCEL) and default button
// (MB_DEFBUTTON1 .. 3) count; its icon and modality do not. A NULL caption
// is "Error". The box is centred on the screen.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    UINT kind = type & MB_TYPEMASK;
    backend::DialogDriver* driver = backend::GetDialogDriver();
    int result = 0;
    if (kind < std::size(kButtonSets) && driver) {
        const ButtonSet& set = kButtonSets[kind];
        int cx = 0, cy = 0;
        driver->FontUnits(kFont, kPointSize, cx, cy);
        if (cx > 0 && cy > 0) {
            int screenW = GetSystemMetrics(SM_CXSCREEN) * 4 / cx;
            int screenH = GetSystemMetrics(SM_CYSCREEN) * 8 / cy;
            // A line takes a tenth more than the average width, for letters
            // wider than it; the box stays on the screen.
            int maxChars = std::max(kMinChars, (screenW - 2 * kMargin) * 10 / 11 / kCharWidth - 1);
            int lines = 0, longest = 0;
            MeasureText(body, std::min(kLineChars, maxChars), maxChars, lines, longest);
            int textW = longest * kCharWidth * 11 / 10 + kCharWidth;
            int buttons = static_cast<int>(set.ids.size());
            int buttonsW = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
            int w = std::max({textW, buttonsW, static_cast<int>(title.size()) * kCharWidth + kCaptionExtra}) + 2 * kMargin;
            int textH = lines * kLineHeight;
            int h = kMargin + textH + kTextToButtons + kButtonHeight + kMargin;
            int x = std::max(0, (screenW - w) / 2), y = std::max(0, (screenH - h) / 2);
            if (RECT r; owner && GetWindowRect(owner, &r)) {
                // The template's position is taken from the owner's corner.
                x -= r.left * 4 / cx;
                y -= r.top * 8 / cy;
            }
            UINT def = (type & MB_DEFMASK) >> 8;
            if (def >= set.ids.size()) def = 0;
            std::vector<DialogItemTemplate> items;
            items.push_back({"STATIC", IDC_STATIC, body.c_str(), static_cast<int16_t>(kMargin), static_cast<int16_t>(kMargin),
                             static_cast<int16_t>(w - 2 * kMargin), static_cast<int16_t>(textH), WS_VISIBLE | SS_LEFT});
            int bx = (w - buttonsW) / 2;
            for (size_t i = 0; i < set.ids.size(); i++) {
                DWORD style = WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
                items.push_back({"BUTTON", static_cast<WORD>(set.ids[i]), ButtonText(set.ids[i]),
                                 static_cast<int16_t>(bx + static_cast<int>(i) * (kButtonWidth + kButtonGap)),
                                 static_cast<int16_t>(kMargin + textH + kTextToButtons), kButtonWidth, kButtonHeight, style});
            }
            DialogTemplate t = {0,
                                nullptr,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                static_cast<int16_t>(x),
                                static_cast<int16_t>(y),
                                static_cast<int16_t>(w),
                                static_cast<int16_t>(h),
                                title.c_str(),
                                kFont,
                                kPointSize,
                                items.data(),
                                items.size()};
            result = DialogBoxIndirectParam(GetModuleHandle(nullptr), &t, owner, MessageBoxProc,
                                            reinterpret_cast<LPARAM>(&set));
            if (result < 0) result = 0;
        }
    }
    VTRACE(trace::Dialog, "MessageBox")
        .UInt("owner", user::WindowId(owner))
        .Str("text", body)
        .Str("caption", title)
        .UInt("type", type)
        .Int("result", result);
    return result;
}
