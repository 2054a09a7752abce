// MessageBox: the buttons of each type, what Escape and the close button
// answer, the default button, and a box laid out for its text. Windows
// answers Escape with IDCANCEL when the box has a Cancel button, with IDOK
// when OK is its only button, and ignores it otherwise.
#include "tests/platform/layer_fixture.h"

namespace vistrane_test {
namespace {

class MessageBoxTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        headless::Reset();
        headless::SetScreenSize(1024, 768);
    }

    int Show(const std::vector<std::string>& script, UINT type, const char* text = "Text", const char* caption = "Caption")
    {
        std::string error;
        EXPECT_TRUE(headless::SetDialogScript(script, &error)) << error;
        return MessageBox(nullptr, text, caption, type);
    }
};

TEST_F(MessageBoxTest, ButtonsAndAnswers)
{
    const struct {
        UINT type;
        std::vector<std::string> script;
        std::vector<int> buttons;  // left to right
        int result;
    } rows[] = {
        /* 0 */ {MB_OK, {"ok"}, {IDOK}, IDOK},
        /* 1 */ {MB_OK | MB_ICONERROR, {"escape"}, {IDOK}, IDOK},
        /* 2 */ {MB_OK, {"close"}, {IDOK}, IDOK},
        /* 3 */ {MB_OKCANCEL, {"cancel"}, {IDOK, IDCANCEL}, IDCANCEL},
        /* 4 */ {MB_OKCANCEL, {"escape"}, {IDOK, IDCANCEL}, IDCANCEL},
        /* 5 */ {MB_OKCANCEL, {"enter"}, {IDOK, IDCANCEL}, IDOK},
        /* 6 */ {MB_OKCANCEL | MB_DEFBUTTON2, {"enter"}, {IDOK, IDCANCEL}, IDCANCEL},
        /* 7 */ {MB_ABORTRETRYIGNORE, {"escape", "close", "click 5"}, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        /* 8 */ {MB_YESNOCANCEL | MB_DEFBUTTON3, {"enter"}, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        /* 9 */ {MB_YESNO, {"escape", "click 7"}, {IDYES, IDNO}, IDNO},
        /* 10 */ {MB_YESNO, {"enter"}, {IDYES, IDNO}, IDYES},
        /* 11 */ {MB_RETRYCANCEL, {"click 4"}, {IDRETRY, IDCANCEL}, IDRETRY},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        size_t before = headless::DialogsShown().size();
        EXPECT_EQ(Show(rows[i].script, rows[i].type), rows[i].result) << "row " << i;
        EXPECT_EQ(headless::PendingDialogActions(), 0u) << "row " << i;
        ASSERT_EQ(headless::DialogsShown().size(), before + 1) << "row " << i;
        const backend::DialogView& v = headless::DialogsShown().back();
        std::vector<int> buttons;
        for (const auto& c : v.controls)
            if (c.kind == backend::DialogControl::Kind::PushButton || c.kind == backend::DialogControl::Kind::DefaultButton)
                buttons.push_back(c.id);
        EXPECT_EQ(buttons, rows[i].buttons) << "row " << i;
    }
    EXPECT_TRUE(headless::DialogReports().empty());
}

TEST_F(MessageBoxTest, ShowsItsTextAndCaptionAndFailsWithoutAType)
{
    EXPECT_EQ(Show({"ok"}, MB_OK, "Saved nothing.", nullptr), IDOK);
    const backend::DialogView& v = headless::DialogsShown().back();
    EXPECT_EQ(v.caption, "Error");  // a NULL caption
    ASSERT_FALSE(v.controls.empty());
    EXPECT_EQ(v.controls[0].kind, backend::DialogControl::Kind::Text);
    EXPECT_EQ(v.controls[0].text, "Saved nothing.");
    // The buttons take the focus, the first one unless another is the default.
    ASSERT_GE(v.focus, 0);
    EXPECT_EQ(v.controls[static_cast<size_t>(v.focus)].id, IDOK);

    size_t shown = headless::DialogsShown().size();
    EXPECT_EQ(Show({}, 7), 0);  // no such type
    EXPECT_EQ(headless::DialogsShown().size(), shown);
}

// Every control inside the box and the text above the buttons; a longer
// text makes a taller box, a long word (a path) a wider one; the box stays
// on the screen.
void ExpectLaidOut(const backend::DialogView& v, const std::string& text, const std::string& what)
{
    int w = v.rect.right - v.rect.left, h = v.rect.bottom - v.rect.top;
    EXPECT_GE(v.rect.left, 0) << what;
    EXPECT_GE(v.rect.top, 0) << what;
    EXPECT_LE(v.rect.right, headless::ScreenWidth()) << what;
    EXPECT_LE(v.rect.bottom, headless::ScreenHeight()) << what;
    ASSERT_FALSE(v.controls.empty()) << what;
    const backend::Rect& t = v.controls[0].rect;
    for (size_t i = 0; i < v.controls.size(); i++) {
        const backend::Rect& r = v.controls[i].rect;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h) << what << ": control " << i;
        if (i > 0) {
            EXPECT_GE(r.top, t.bottom) << what << ": control " << i;
        }
    }
    // The headless font is 6 pixels a character across and 13 a line.
    int lines = (t.bottom - t.top) / 13, perLine = (t.right - t.left) / 6;
    int fits = std::min(static_cast<int>(text.size()), (headless::ScreenWidth() - 40) / 6 * lines);
    EXPECT_GE(lines * perLine, fits) << what;
}

TEST_F(MessageBoxTest, LaidOutForItsText)
{
    const std::string path = "/home/someone/.config/vistrane/a/folder/deep/down/below/the/others/vistrane.INI";
    const std::string words = "The settings could not be saved to a file whose name is rather long: Access is denied.";
    const std::string rows[] = {"Short.", words, words + " " + words + " " + words, "Saved to " + path + ": no.",
                                "One\nTwo\nThree"};
    std::vector<backend::DialogView> views;
    for (size_t i = 0; i < std::size(rows); i++) {
        EXPECT_EQ(Show({"ok"}, MB_OKCANCEL, rows[i].c_str()), IDOK);
        views.push_back(headless::DialogsShown().back());
        ExpectLaidOut(views.back(), rows[i], "row " + std::to_string(i));
    }
    auto height = [&](size_t i) { return views[i].rect.bottom - views[i].rect.top; };
    auto textWidth = [&](size_t i) { return views[i].controls[0].rect.right - views[i].controls[0].rect.left; };
    EXPECT_LT(height(0), height(1));
    EXPECT_LT(height(1), height(2));
    EXPECT_GE(textWidth(3) / 6, static_cast<int>(path.size()));
    EXPECT_EQ((views[4].controls[0].rect.bottom - views[4].controls[0].rect.top) / 13, 3);
}

TEST(MessageBoxSmallScreen, StaysOnTheScreen)
{
    Fresh();  // 320 x 200
    const std::string text = "Saved to /home/someone/.config/vistrane/a/folder/deep/down/below/the/others/vistrane.INI: "
                             "the disk is full, and nothing was written to it at all.";
    std::string error;
    ASSERT_TRUE(headless::SetDialogScript({"ok"}, &error)) << error;
    EXPECT_EQ(MessageBox(nullptr, text.c_str(), "Caption", MB_OK), IDOK);
    ExpectLaidOut(headless::DialogsShown().back(), text, "320 x 200");
    headless::Reset();
}

}  // namespace
}  // namespace vistrane_test
