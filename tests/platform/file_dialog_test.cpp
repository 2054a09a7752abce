// The file-open dialog through the headless chooser: what the chooser is
// asked, the path it gives back (a full path, the default extension added
// to a name without one), cancelling and the errors.
#include "tests/platform/layer_fixture.h"

#include <unistd.h>

namespace vistrane_test {
namespace {

class FileDialogTest : public LayerTest {
protected:
    // A CFileDialog as the configuration dialog makes it, answered by the script.
    int Choose(const std::vector<std::string>& script, const char* initial = "/films/old.kfm", const char* defExt = ".kfm",
               DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT)
    {
        EXPECT_TRUE(headless::SetDialogScript(script));
        CFileDialog dlg(TRUE, defExt, initial, flags, "Animation files (*.kfm)|*.kfm||");
        int r = dlg.DoModal();
        path = dlg.GetPathName().str();
        return r;
    }
    std::string path;
};

// The '|' separators become the pairs of the filter; the initial name,
// and whether the file must exist, reach the chooser.
TEST_F(FileDialogTest, WhatTheChooserIsAsked)
{
    EXPECT_EQ(Choose({"cancel-chooser"}), IDCANCEL);
    EXPECT_EQ(Choose({"cancel-chooser"}, "", nullptr, OFN_FILEMUSTEXIST), IDCANCEL);
    {
        EXPECT_TRUE(headless::SetDialogScript({"cancel-chooser"}));
        CFileDialog dlg(TRUE, nullptr, nullptr, 0, "Films|*.kfm;*.KFM|All files|*||");
        dlg.m_ofn.nFilterIndex = 2;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    const auto& asked = headless::ChooserRequests();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].fileName, "/films/old.kfm");
    EXPECT_EQ(asked[0].title, "");
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].name, "Animation files (*.kfm)");
    EXPECT_EQ(asked[0].filters[0].patterns, "*.kfm");
    EXPECT_FALSE(asked[0].mustExist) << "flags 6 ask for no existing file";
    EXPECT_EQ(asked[1].fileName, "");
    EXPECT_TRUE(asked[1].mustExist);
    ASSERT_EQ(asked[2].filters.size(), 2u);
    EXPECT_EQ(asked[2].filters[0].patterns, "*.kfm;*.KFM");
    EXPECT_EQ(asked[2].filters[1].name, "All files");
    EXPECT_EQ(asked[2].filterIndex, 1);
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancelled chooser is no error";
}

// A chosen name without an extension gets the default one; a relative
// choice is taken from the current folder.
TEST_F(FileDialogTest, ThePathThatComesBack)
{
    char cwd[MAX_PATH];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    struct Row {
        const char* chosen;
        const char* defExt;
        std::string path;
    };
    const Row rows[] = {
        /* 0 */ {"/films/new", ".kfm", "/films/new.kfm"},
        /* 1 */ {"/films/new", "kfm", "/films/new.kfm"},
        /* 2 */ {"/films/new.KFM", ".kfm", "/films/new.KFM"},
        /* 3 */ {"/films/new.txt", ".kfm", "/films/new.txt"},
        /* 4 */ {"/fi.lms/new", ".kfm", "/fi.lms/new.kfm"},
        /* 5 */ {"/films/new", nullptr, "/films/new"},
        /* 6 */ {"new", ".kfm", std::string(cwd) + "/new.kfm"},
        /* 7 */ {"/a path/with blanks", ".kfm", "/a path/with blanks.kfm"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        EXPECT_EQ(Choose({std::string("choose ") + rows[i].chosen}, "", rows[i].defExt), IDOK) << "row " << i;
        EXPECT_EQ(path, rows[i].path) << "row " << i;
    }
}

// GetOpenFileName's own outputs, the extension flag and a buffer that is
// too small.
TEST_F(FileDialogTest, GetOpenFileNameFields)
{
    char file[32] = "old.kfm";
    char title[8];
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "Films\0*.kfm\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrDefExt = "kfm";
    ASSERT_TRUE(headless::SetDialogScript({"choose /films/long name.txt", "choose /films/a.kfm", std::string("choose /") + std::string(40, 'x')}));
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "/films/long name.txt");
    EXPECT_EQ(ofn.nFileOffset, 7);
    EXPECT_EQ(ofn.nFileExtension, 17);
    EXPECT_STREQ(title, "long na") << "cut to its buffer";
    EXPECT_TRUE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD need;
    std::memcpy(&need, file, sizeof need);
    EXPECT_EQ(need, 46) << "the size it needs, with the extension and the terminator";
    ofn.lStructSize = 0;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

// A chooser that the script does not answer is cancelled, and the dialog
// that opened it ends as Cancel.
TEST_F(FileDialogTest, UnansweredChooserEndsItsDialog)
{
    static const DialogItemTemplate items[] = {
        {"BUTTON", 30, "Change...", 0, 0, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
        {"BUTTON", IDOK, "OK", 0, 16, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
    };
    static const DialogTemplate t = {720, nullptr, WS_POPUP, 0, 0, 50, 40, "", nullptr, 0, items, std::size(items)};
    static int chosen = -1;
    auto proc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg != WM_COMMAND) return msg == WM_INITDIALOG;
        if (LOWORD(static_cast<DWORD>(wParam)) == IDOK) EndDialog(dlg, IDOK);
        if (LOWORD(static_cast<DWORD>(wParam)) != 30) return TRUE;
        char file[MAX_PATH] = "";
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = dlg;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        chosen = GetOpenFileName(&ofn);
        return TRUE;
    };
    const std::vector<std::string> scripts[] = {{"click 30", "ok", "ok"}, {"click 30"}};
    for (const auto& script : scripts) {
        ASSERT_TRUE(headless::SetDialogScript(script));
        chosen = -1;
        EXPECT_EQ(DialogBoxIndirectParam(GetModuleHandle(nullptr), &t, nullptr, proc, 0), IDCANCEL);
        EXPECT_EQ(chosen, FALSE);
    }
    ASSERT_EQ(headless::DialogReports().size(), 2u);
    EXPECT_NE(headless::DialogReports()[0].find("line 2: a file chooser is open"), std::string::npos) << headless::DialogReports()[0];
    EXPECT_NE(headless::DialogReports()[1].find("ran out while a file chooser was open"), std::string::npos);
    EXPECT_EQ(headless::PendingDialogActions(), 0u);
}

}  // namespace
}  // namespace vistrane_test
