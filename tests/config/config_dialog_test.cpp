// The configuration through the real DoConfigure and dialog template 131,
// played by the headless dialog script; the settings file is read after
// each run.
#include "app/saver_app.h"
#include "platform/backend/headless/headless.h"
#include "platform/trace/trace.h"
#include "res/dialog131.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace vistrane_test {
namespace {

using Ini = std::map<std::string, std::map<std::string, std::string>>;

// The file's sections and keys as written.
Ini Parse(const std::string& text)
{
    Ini ini;
    std::istringstream in(text);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            ini[section];
        } else if (size_t eq = line.find('='); eq != std::string::npos) {
            ini[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return ini;
}

Ini Settings(const std::string& fast, const std::string& bouncing, const std::string& reverse, const std::string& name,
             const std::string& left = "", const std::string& right = "")
{
    return {{"Config", {{"Fast", fast}, {"Bouncing", bouncing}, {"AutoReverse", reverse}}},
            {"Film", {{"Name", name}}},
            {"Network", {{"Left", left}, {"Right", right}}}};
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        app = static_cast<CSaverApp*>(AfxGetApp());
        ASSERT_NE(app, nullptr);
        oldProfile = app->m_pszProfileName;
        profile = dir.Path("vistrane.INI");
        app->m_pszProfileName = profile.c_str();
    }
    void TearDown() override
    {
        app->m_pszProfileName = oldProfile;
        headless::Reset();
    }

    void Configure(const std::vector<std::string>& script)
    {
        std::string error;
        ASSERT_TRUE(headless::SetDialogScript(script, &error)) << error;
        app->DoConfigure(nullptr);
        EXPECT_TRUE(headless::DialogReports().empty()) << headless::DialogReports().front();
        EXPECT_EQ(headless::PendingDialogActions(), 0u);
    }

    // A control of the last dialog shown, as it was when the dialog opened.
    const backend::DialogControl& Shown(int id)
    {
        static const backend::DialogControl none{};
        if (headless::DialogsShown().empty()) return none;
        for (const auto& c : headless::DialogsShown().back().controls)
            if (c.id == id) return c;
        return none;
    }

    Ini Written() { return Parse(ReadFile(profile)); }
    bool Exists() { return !dir.List().empty(); }

    TempDir dir;
    std::string profile;
    CSaverApp* app = nullptr;
    const char* oldProfile = nullptr;
};

// No settings file: the dialog opens with an empty path, "Bouncing"
// selected and both switches off; OK writes all six keys, the two Network
// names and the empty Name included, reading and writing in the settings'
// order.
TEST_F(ConfigTest, FreshDefaultsAndOkWritesAllSix)
{
    std::vector<std::string> calls;
    uint32_t channels = trace::g_mask;
    trace::SetChannels(trace::Profile);
    trace::SetSink([&](const std::string& line) { calls.push_back(line); });
    Configure({"ok"});
    trace::SetSink(nullptr);
    trace::SetChannels(channels);

    EXPECT_EQ(Shown(IDC_FILM).text, "");
    EXPECT_FALSE(Shown(IDC_FILM).enabled);
    EXPECT_EQ(Shown(IDC_BOUNCING).check, 1);
    EXPECT_EQ(Shown(IDC_WANDERING).check, 0);
    EXPECT_EQ(Shown(IDC_FAST).check, 0);
    EXPECT_EQ(Shown(IDC_AUTOREVERSE).check, 0);
    EXPECT_FALSE(Shown(IDC_LEFT).visible);
    EXPECT_FALSE(Shown(IDC_RIGHT).visible);
    EXPECT_EQ(Shown(IDC_CHANGE).id, headless::DialogsShown().back().controls[headless::DialogsShown().back().focus].id)
        << "the path field is disabled: \"Change...\" has the focus first";
    EXPECT_EQ(Written(), Settings("0", "1", "0", ""));

    std::vector<std::string> order;
    for (const std::string& line : calls) {
        size_t s = line.find("\"section\":\""), k = line.find("\"key\":\"");
        if (s == std::string::npos || k == std::string::npos) continue;
        std::string fn = line.find("Write") != std::string::npos ? "write " : "read ";
        order.push_back(fn + line.substr(s + 11, line.find('"', s + 11) - s - 11) + "." +
                        line.substr(k + 7, line.find('"', k + 7) - k - 7));
    }
    const std::vector<std::string> want = {
        "read Config.Fast",   "read Film.Name",   "read Config.Bouncing",   "read Config.AutoReverse",
        "read Network.Left",  "read Network.Right", "write Config.Fast",    "write Film.Name",
        "write Config.Bouncing", "write Config.AutoReverse", "write Network.Left", "write Network.Right",
    };
    EXPECT_EQ(order, want);
}

// Cancel, Escape and the close button write nothing, not even after a new
// film was chosen and the buttons changed; a file that was there stays
// byte for byte.
TEST_F(ConfigTest, CancelWritesNothing)
{
    const std::string before = "; kept as it is\n[Config]\nFast = 1\n[Film]\nName=/films/old.kfm\n[Other]\nx=y\n";
    for (bool withFile : {false, true}) {
        for (const char* how : {"cancel", "escape", "close"}) {
            if (withFile) WriteFile(profile, before);
            Configure({"click 1005", "click 1007", "click 1001", "choose /films/new.kfm", how});
            if (withFile) EXPECT_EQ(ReadFile(profile), before) << how;
            else EXPECT_FALSE(Exists()) << how;
        }
    }
}

// "Bouncing": 0 opens with "Wandering" selected, a missing key with
// "Bouncing"; a value outside 0 to 2 selects neither, and OK without a
// choice stores 0; 2 counts as selected. OK stores 1 for "Bouncing"
// selected and 0 otherwise.
TEST_F(ConfigTest, StoredBouncing)
{
    struct Row {
        const char* stored;  // nullptr: no key
        int bouncing, wandering;  // shown
        const char* afterOk;
        const char* afterWandering;  // OK after a click on "Wandering"
        const char* afterBouncing;   // OK after a click on "Bouncing"
    };
    const Row rows[] = {
        /* 0 */ {"0", 0, 1, "0", "0", "1"},
        /* 1 */ {nullptr, 1, 0, "1", "0", "1"},
        /* 2 */ {"1", 1, 0, "1", "0", "1"},
        /* 3 */ {"7", 0, 0, "0", "0", "1"},
        /* 4 */ {"-1", 0, 0, "0", "0", "1"},
        /* 5 */ {"2", 1, 0, "1", "0", "1"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        const std::pair<std::vector<std::string>, const char*> runs[] = {
            {{"ok"}, r.afterOk}, {{"click 1005", "ok"}, r.afterWandering}, {{"click 1004", "ok"}, r.afterBouncing}};
        for (const auto& [script, expected] : runs) {
            WriteFile(profile, r.stored ? std::string("[Config]\nBouncing=") + r.stored + "\n" : "");
            Configure(script);
            EXPECT_EQ(Shown(IDC_BOUNCING).check, r.bouncing) << "row " << i;
            EXPECT_EQ(Shown(IDC_WANDERING).check, r.wandering) << "row " << i;
            EXPECT_EQ(Written()["Config"]["Bouncing"], expected) << "row " << i << " " << script.front();
        }
    }
}

// "Fast" and "AutoReverse": 2 shows checked and is stored as 1; 5 shows
// unchecked and is stored as 0; a click turns either over.
TEST_F(ConfigTest, FastAndAutoReverseOutsideZeroAndOne)
{
    struct Row {
        const char* stored;
        int shown;
        const char* afterOk;
        const char* afterClick;
    };
    const Row rows[] = {{"2", 1, "1", "0"}, {"5", 0, "0", "1"}, {"1", 1, "1", "0"}, {"0", 0, "0", "1"}};
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        for (bool click : {false, true}) {
            WriteFile(profile, std::string("[Config]\nFast=") + r.stored + "\nAutoReverse=" + r.stored + "\n");
            Configure(click ? std::vector<std::string>{"click 1007", "click 1008", "ok"} : std::vector<std::string>{"ok"});
            EXPECT_EQ(Shown(IDC_FAST).check, r.shown) << "row " << i;
            EXPECT_EQ(Shown(IDC_AUTOREVERSE).check, r.shown) << "row " << i;
            Ini ini = Written();
            EXPECT_EQ(ini["Config"]["Fast"], click ? r.afterClick : r.afterOk) << "row " << i << " click " << click;
            EXPECT_EQ(ini["Config"]["AutoReverse"], click ? r.afterClick : r.afterOk) << "row " << i << " click " << click;
        }
    }
}

// A Name of 300 characters reads as its first 259, and OK writes those
// back; the Network names pass through unchanged whatever else happens.
TEST_F(ConfigTest, LongNamesAndTheNetworkNames)
{
    const std::string name300 = "/films/" + std::string(289, 'n') + ".kfm";
    WriteFile(profile, "[Film]\nName=" + name300 + "\n");
    Configure({"ok"});
    EXPECT_EQ(Shown(IDC_FILM).text, name300.substr(0, 259));
    EXPECT_EQ(Written()["Film"]["Name"], name300.substr(0, 259));

    const std::string names[][2] = {
        {"", ""},
        {"left", "right"},
        {"two words", "a=b;c"},
        {std::string(259, 'L'), std::string(259, 'R')},
        {"#1 [x]", "\\\\server\\share"},
    };
    for (size_t i = 0; i < std::size(names); i++) {
        WriteFile(profile, "[Network]\nLeft=" + names[i][0] + "\nRight=" + names[i][1] + "\n");
        Configure({"click 1005", "click 1008", "click 1001", "choose /films/other.kfm", "ok"});
        EXPECT_EQ(Shown(IDC_LEFT).text, names[i][0]) << "row " << i;
        EXPECT_EQ(Shown(IDC_RIGHT).text, names[i][1]) << "row " << i;
        EXPECT_EQ(Written(), Settings("0", "0", "1", "/films/other.kfm", names[i][0], names[i][1])) << "row " << i;
    }
}

// "Change..." opens the chooser with the current path as its file name and
// the film filter; the choice, with ".kfm" added to a name without an
// extension, goes to the path field and, on OK, to the settings; a
// cancelled chooser changes nothing.
TEST_F(ConfigTest, ChangeChoosesTheFilm)
{
    WriteFile(profile, "[Film]\nName=/films/old.kfm\n");
    Configure({"click 1001", "choose /films/new", "click 1001", "cancel-chooser", "ok"});
    EXPECT_EQ(Written()["Film"]["Name"], "/films/new.kfm");
    const auto& asked = headless::ChooserRequests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].fileName, "/films/old.kfm");
    EXPECT_EQ(asked[1].fileName, "/films/new.kfm") << "the second chooser starts from the first choice";
    EXPECT_EQ(asked[0].owner, headless::DialogsShown().back().hwnd);
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].name, "Animation files (*.kfm)");
    EXPECT_EQ(asked[0].filters[0].patterns, "*.kfm");
    EXPECT_FALSE(asked[0].mustExist) << "a file that does not exist may be chosen";

    Configure({"click 1001", "cancel-chooser", "ok"});
    EXPECT_EQ(Written()["Film"]["Name"], "/films/new.kfm");
    // The path field cannot be typed into or clicked: only "Change..." changes it.
    ASSERT_TRUE(headless::SetDialogScript({"click 1000", "ok"}));
    app->DoConfigure(nullptr);
    ASSERT_EQ(headless::DialogReports().size(), 1u);
    EXPECT_NE(headless::DialogReports()[0].find("click 1000: no such control, or it is hidden or disabled"), std::string::npos);
    EXPECT_EQ(headless::ChooserRequests().size(), 3u) << "no chooser more";
    EXPECT_EQ(Written()["Film"]["Name"], "/films/new.kfm");
}

// The mode table's configuration rows: "/c", "-c" and "c" in either case
// take the active window as parent, an empty command line none; anything
// more on the line opens nothing. InitInstance returns FALSE every time.
TEST_F(ConfigTest, CommandLinesThatConfigure)
{
    HWND active = CreateWindowEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_EQ(GetActiveWindow(), active);
    struct Row {
        const char* line;
        bool opens;
        int left;  // where the dialog lies: relative to its parent
    };
    const Row rows[] = {
        {"", true, 0},    {"/c", true, 100}, {"-c", true, 100},  {"c", true, 100},   {"/C", true, 100},
        {"-C", true, 100}, {"C", true, 100}, {"/c:123", false, 0}, {"/c ", false, 0}, {" c", false, 0},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        size_t before = headless::DialogsShown().size();
        ASSERT_TRUE(headless::SetDialogScript({"ok"}));
        app->m_lpCmdLine = rows[i].line;
        EXPECT_FALSE(app->InitInstance()) << "row " << i;
        EXPECT_EQ(headless::DialogsShown().size(), before + (rows[i].opens ? 1 : 0)) << "row " << i;
        if (rows[i].opens) {
            EXPECT_EQ(headless::DialogsShown().back().rect.left, rows[i].left) << "row " << i;
        }
        EXPECT_EQ(headless::PendingDialogActions(), rows[i].opens ? 0u : 1u) << "row " << i;
    }
    EXPECT_TRUE(IsWindowEnabled(active)) << "the parent is enabled again";
    app->m_lpCmdLine = "";
}

}  // namespace
}  // namespace vistrane_test
