// CDialog and data exchange: members to controls when the dialog opens,
// controls to members on OK only, DDX_Check's rule for values that are no
// check state, DDX_Text with hidden controls, the message map.
#include "tests/platform/layer_fixture.h"

namespace vistrane_test {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate kItems[] = {
    {"BUTTON", 20, "check", 0, 0, 40, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"BUTTON", 21, "radio", 0, 12, 40, 10, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {"EDIT", 22, "", 0, 24, 40, 12, WS_CHILD | ES_AUTOHSCROLL},  // hidden
    {"BUTTON", 23, "Press", 0, 40, 40, 14, kChild | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 50, 0, 40, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"BUTTON", IDCANCEL, "Cancel", 50, 16, 40, 14, kChild | WS_TABSTOP},
};
const DialogTemplate kTemplate = {710, nullptr, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 100, 60, "Exchange", "MS Sans Serif",
                                  8, kItems, std::size(kItems)};
const bool kRegistered = (RegisterDialogTemplates(&kTemplate, 1), true);

class ExchangeDialog : public CDialog {
public:
    ExchangeDialog() : CDialog(710) {}

    int16_t m_check = 0;
    int16_t m_radio = 0;
    CString m_text;
    int16_t m_missing = 5;
    int presses = 0;
    int exchanges = 0;
    // The states the controls had when the dialog had just opened.
    int openCheck = -1, openRadio = -1;
    std::string openText;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        exchanges++;
        DDX_Check(pDX, 20, m_check);
        DDX_Check(pDX, 21, m_radio);
        DDX_Text(pDX, 22, m_text);
        DDX_Check(pDX, 99, m_missing);  // no such control: takes no part
    }
    BOOL OnInitDialog() override
    {
        BOOL r = CDialog::OnInitDialog();
        openCheck = static_cast<int>(SendDlgItemMessage(m_hWnd, 20, BM_GETCHECK, 0, 0));
        openRadio = static_cast<int>(SendDlgItemMessage(m_hWnd, 21, BM_GETCHECK, 0, 0));
        char buffer[400];
        GetDlgItemText(m_hWnd, 22, buffer, sizeof buffer);
        openText = buffer;
        return r;
    }
    void OnPress()
    {
        presses++;
        SetDlgItemText(22, "pressed");
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExchangeDialog, CDialog)
    ON_BN_CLICKED(23, OnPress)
END_MESSAGE_MAP()

class DataExchangeTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        ASSERT_TRUE(kRegistered);
    }
    int Run(ExchangeDialog& dlg, const std::vector<std::string>& script)
    {
        EXPECT_TRUE(headless::SetDialogScript(script));
        return dlg.DoModal();
    }
};

// Towards the controls a value outside 0 to 2 becomes 0, in the member
// too; 0, 1 and 2 go to the button as they are, and these buttons take 2
// as checked. Towards the members on OK, each takes its button's state.
TEST_F(DataExchangeTest, DdxCheckBothWays)
{
    struct Row {
        int16_t member;
        int shown;        // the button's state when the dialog opened
        int16_t afterOk;  // the member after OK without a click
        int16_t afterClick;  // after OK with one click on the check box
    };
    const Row rows[] = {
        /* 0 */ {0, 0, 0, 1}, /* 1 */ {1, 1, 1, 0},  /* 2 */ {2, 1, 1, 0},
        /* 3 */ {3, 0, 0, 1}, /* 4 */ {-1, 0, 0, 1}, /* 5 */ {32767, 0, 0, 1},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        for (bool click : {false, true}) {
            ExchangeDialog dlg;
            dlg.m_check = rows[i].member;
            dlg.m_radio = rows[i].member;
            std::vector<std::string> script = {"ok"};
            if (click) script.insert(script.begin(), "click 20");
            EXPECT_EQ(Run(dlg, script), IDOK) << "row " << i;
            EXPECT_EQ(dlg.openCheck, rows[i].shown) << "row " << i;
            EXPECT_EQ(dlg.openRadio, rows[i].shown) << "row " << i;
            EXPECT_EQ(dlg.m_check, click ? rows[i].afterClick : rows[i].afterOk) << "row " << i << " click " << click;
            EXPECT_EQ(dlg.m_radio, rows[i].afterOk) << "row " << i;
            EXPECT_EQ(dlg.m_missing, 5) << "a missing control leaves its member alone";
            EXPECT_EQ(dlg.exchanges, 2) << "once opening, once on OK";
        }
    }
}

// Hidden edits take part; the whole text comes back, however long.
TEST_F(DataExchangeTest, DdxTextWithAHiddenEdit)
{
    const std::string texts[] = {"", "plain", std::string(300, 'x') + "end", "a=b;c [d]"};
    for (const std::string& text : texts) {
        ExchangeDialog dlg;
        dlg.m_text = text.c_str();
        EXPECT_EQ(Run(dlg, {"ok"}), IDOK);
        EXPECT_EQ(dlg.openText, text.substr(0, 399));
        EXPECT_EQ(dlg.m_text.str(), text);
    }
}

// OK exchanges and ends with IDOK; Cancel, Escape and the close button end
// with IDCANCEL and leave the members as they were, whatever the controls
// show; the message map's handler runs for its button.
TEST_F(DataExchangeTest, OkExchangesCancelDoesNot)
{
    const char* cancels[] = {"cancel", "escape", "close"};
    for (const char* how : cancels) {
        ExchangeDialog dlg;
        dlg.m_text = "before";
        EXPECT_EQ(Run(dlg, {"click 20", "click 23", how}), IDCANCEL) << how;
        EXPECT_EQ(dlg.presses, 1) << how;
        EXPECT_EQ(dlg.exchanges, 1) << how;
        EXPECT_EQ(dlg.m_check, 0) << how;
        EXPECT_STREQ(dlg.m_text, "before") << how;
        EXPECT_EQ(dlg.m_hWnd, nullptr) << "the object lets go of its window";
    }
    ExchangeDialog dlg;
    EXPECT_EQ(Run(dlg, {"click 23", "enter"}), IDOK) << "Return is the default button, OK";
    EXPECT_STREQ(dlg.m_text, "pressed");
    EXPECT_EQ(dlg.exchanges, 2);
}

TEST_F(DataExchangeTest, DoModalWithoutItsTemplate)
{
    struct Missing : CDialog {
        Missing() : CDialog(711) {}
    } dlg;
    EXPECT_EQ(dlg.DoModal(), -1);
    HWND h = CreateWindowEx(0, RecordingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr) << "the next window does not take the dialog's object";
}

}  // namespace
}  // namespace vistrane_test
