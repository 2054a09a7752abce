// Dialog template 131: the configuration dialog, in template order (which
// is the order of the tab stops). Positions and sizes in dialog units.
#include "res/dialog131.h"
#include "res/version_info.h"

#include <iterator>

namespace {

// The maker's notice ends with the year of the release.
constexpr char kDate[] = VISTRANE_DATE;
// Copies the first four characters of the date, so "2026-12-20" gives "2026". This relies on the
// date starting with a four-digit year. The array has static storage, so the item table can keep a
// pointer to it.
constexpr char kYear[] = {kDate[0], kDate[1], kDate[2], kDate[3], '\0'};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Without WS_TABSTOP as well as WS_VISIBLE, so that the Tab key passes these edits by while they
// can still hold text.
constexpr DWORD kHiddenEdit = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL;

// Order carries meaning here. WS_GROUP on "Bouncing" starts a group that "Wandering" joins by
// having no WS_GROUP of its own, so choosing one radio button clears the other; a row put between
// them with WS_GROUP would split the pair. The film's edit has a tab stop but is disabled, so the
// Tab key skips it. "#128" names the icon by its number.
const DialogItemTemplate kItems[] = {
    {"EDIT", IDC_FILM, "", 13, 15, 157, 13, kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED},
    {"BUTTON", IDC_CHANGE, "Change...", 126, 31, 44, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {"BUTTON", IDC_BOUNCING, "Bouncing", 12, 70, 52, 10, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {"BUTTON", IDC_WANDERING, "Wandering", 12, 83, 53, 10, kChild | BS_AUTORADIOBUTTON},
    {"BUTTON", IDC_FAST, "Fast", 101, 72, 35, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"BUTTON", IDC_AUTOREVERSE, "Auto Reverse", 101, 86, 57, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"BUTTON", IDOK, "OK", 190, 6, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"BUTTON", IDCANCEL, "Cancel", 190, 23, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {"BUTTON", IDC_STATIC, "Motion", 6, 56, 69, 45, kChild | BS_GROUPBOX},
    {"BUTTON", IDC_STATIC, "Animation", 6, 2, 170, 51, kChild | BS_GROUPBOX},
    {"STATIC", IDC_STATIC, "#128", 207, 42, 18, 20, kChild | SS_ICON},
    {"STATIC", IDC_STATIC, "Vistrane 1.01", 186, 65, 59, 8, kChild | SS_CENTER | WS_GROUP},
    {"STATIC", IDC_STATIC, "Vistrane team", 186, 74, 59, 10, kChild | SS_CENTER | WS_GROUP},
    {"STATIC", IDC_STATIC, kYear, 186, 84, 59, 8, kChild | SS_CENTER | WS_GROUP},
    {"BUTTON", IDC_STATIC, "Extra credit", 94, 56, 82, 45, kChild | BS_GROUPBOX},
    // The "Network" names travel through these unseen: no WS_VISIBLE.
    {"BUTTON", IDC_STATIC, "Network", 79, 55, 8, 9, WS_CHILD | BS_GROUPBOX},
    {"EDIT", IDC_LEFT, "", 81, 84, 6, 12, kHiddenEdit},
    {"EDIT", IDC_RIGHT, "", 81, 68, 6, 12, kHiddenEdit},
};

}  // namespace

// DS_SETFONT makes the 8-point font named here take effect, and the dialog units of every position
// above scale with it. The item count comes from the array, so a new row needs no change here.
const DialogTemplate kConfigDialogTemplate = {
    IDD_CONFIG, nullptr, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0, 0, 253, 106, "Vistrane configuration", "MS Sans Serif", 8, kItems, std::size(kItems),
};
