// The file-open dialog through the headless chooser: what the chooser is
// asked, the path it gives back (a full path, the default extension added
// to a name without one), cancelling and the errors.
#include "tests/platform/layer_fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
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
    // No file named: the chooser starts in the films installed with the
    // program; with one, where the name says.
    EXPECT_TRUE(std::filesystem::is_regular_file(asked[1].initialDir + "/goldfish.kfm")) << asked[1].initialDir;
    EXPECT_EQ(asked[0].initialDir, "");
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

// GetOpenFileName's own outputs, the extension flag, and a choice too long
// for the buffer, which the chooser refuses and stays open for another.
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
    ASSERT_TRUE(headless::SetDialogScript({"choose /films/long name.txt", "choose /films/a.kfm",
                                           std::string("choose /") + std::string(40, 'x'), "choose /films/b"}));
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "/films/long name.txt");
    EXPECT_EQ(ofn.nFileOffset, 7);
    EXPECT_EQ(ofn.nFileExtension, 17);
    EXPECT_STREQ(title, "long na") << "cut to its buffer";
    EXPECT_TRUE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "/films/b.kfm") << "the answer after the refusal";
    ASSERT_EQ(headless::DialogReports().size(), 1u);
    EXPECT_NE(headless::DialogReports()[0].find("refused"), std::string::npos) << headless::DialogReports()[0];
    EXPECT_NE(headless::DialogReports()[0].find("45 bytes long, and a path of at most 31 bytes fits"), std::string::npos)
        << headless::DialogReports()[0] << ": the length with the extension";
    EXPECT_EQ(headless::PendingDialogActions(), 0u);
    ofn.lStructSize = 0;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

// The settings hold a path of at most 259 bytes (nMaxFile 260, as
// CFileDialog gives), on one line: a longer choice is refused, in the
// chooser, with the extension that completes it counted; so are a path with
// a line break and a file that must exist and does not. After a refusal the chooser takes the next answer.
TEST_F(FileDialogTest, ChoicesThatCannotBeTakenAreRefusedInTheChooser)
{
    vistrane_test::TempDir dir;
    std::string existing = dir.Path("there.kfm");
    vistrane_test::WriteFile(existing, "x");
    auto pathOf = [](size_t length, const char* ext) {  // "/" + x... + ext, `length` bytes in all
        std::string e = ext;
        return "/" + std::string(length - 1 - e.size(), 'x') + e;
    };
    struct Row {
        std::string chosen;
        DWORD flags;
        bool taken;
        const char* says;  // in the refusal
    };
    const Row rows[] = {
        /* 0 */ {pathOf(259, ".kfm"), 0, true, ""},
        /* 1 */ {pathOf(260, ".kfm"), 0, false, "260 bytes long, and a path of at most 259 bytes fits"},
        /* 2 */ {pathOf(255, ""), 0, true, ""},  // 259 with ".kfm"
        /* 3 */ {pathOf(256, ""), 0, false, "260 bytes long"},
        /* 4 */ {pathOf(300, ".kfm"), 0, false, "300 bytes long"},
        /* 5 */ {existing, OFN_FILEMUSTEXIST, true, ""},
        /* 6 */ {dir.Path("missing.kfm"), OFN_FILEMUSTEXIST, false, "does not exist"},
        /* 7 */ {dir.Path("missing.kfm"), 0, true, ""},
        /* 8 */ {"/films/two\nlines.kfm", 0, false, "has a line break in it"},
        /* 9 */ {"/fil\rms/a.kfm", 0, false, "has a line break in it"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        headless::Reset();
        char file[260] = "";
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = "Films\0*.kfm\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrDefExt = "kfm";
        ofn.Flags = OFN_HIDEREADONLY | rows[i].flags;
        ASSERT_TRUE(headless::SetDialogScript({"choose " + rows[i].chosen, "choose " + existing}));
        ASSERT_TRUE(GetOpenFileName(&ofn)) << "row " << i;
        const std::vector<std::string>& reports = headless::DialogReports();
        if (rows[i].taken) {
            EXPECT_TRUE(reports.empty()) << "row " << i << ": " << reports[0];
            EXPECT_EQ(std::string(file).substr(0, rows[i].chosen.size()), rows[i].chosen) << "row " << i;
            EXPECT_EQ(headless::PendingDialogActions(), 1u) << "row " << i;
        } else {
            ASSERT_EQ(reports.size(), 1u) << "row " << i;
            EXPECT_NE(reports[0].find(rows[i].says), std::string::npos) << "row " << i << ": " << reports[0];
            EXPECT_EQ(file, existing) << "row " << i << ": the chooser stayed open for the next answer";
        }
    }
    // Refused, then cancelled: nothing is chosen, and it is no error.
    headless::Reset();
    char file[260] = "kept.kfm";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ASSERT_TRUE(headless::SetDialogScript({"choose " + pathOf(400, ".kfm"), "cancel-chooser"}));
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "kept.kfm");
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
