// Mode selection: which command lines run the saver, which the
// configuration (and with which parent), and which end the program at once.
// DoConfigure is replaced here by one that records its calls.
#include "tests/support/saver_fixture.h"

namespace vistrane_test {
namespace {

struct ConfigureCall {
    // Compared only with null, because the object it points to need not outlive the call.
    CWnd* parent;
    // The window handle as it was during the call, kept so that it can be compared after the run
    // is over.
    HWND parentHwnd;
};
// Global because the replaced member function has no access to the test fixture. Whoever starts a
// run that counts calls must empty it first.
std::vector<ConfigureCall> g_configureCalls;

}  // namespace
}  // namespace vistrane_test

// Stands outside the test's namespaces because it defines a member of the global class. The
// program may hold one definition of it, so this test cannot be linked together with another. It
// returns at once without a dialog, which lets the run go on to its end.
void CSaverApp::DoConfigure(CWnd* pParent)
{
    vistrane_test::g_configureCalls.push_back({pParent, pParent ? pParent->m_hWnd : nullptr});
}

namespace vistrane_test {
namespace {

class ModeTest : public SaverTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the list is then emptied so that calls from an earlier
        // test are not counted.
        SaverTest::SetUp();
        g_configureCalls.clear();
    }
};

enum class Expect { Saver, ConfigureWithActive, ConfigureWithoutParent, Nothing };

// Runs the whole program once per row, with another window already active, and judges the mode
// from outside: by the windows created, the settings read and the calls recorded. Every row must
// also return 0 and leave no film behind.
TEST_F(ModeTest, TheCommandLineChoosesTheMode)
{
    struct Row {
        std::vector<std::string> args;
        Expect expect;
    };
    // The rows together pin the rule: one argument, which is the letter s or c in either case,
    // with at most one "-" or "/" before it. Only a missing or empty argument configures without a
    // parent.
    const Row rows[] = {
        {{"/s"}, Expect::Saver},
        {{"-s"}, Expect::Saver},
        {{"s"}, Expect::Saver},
        {{"/S"}, Expect::Saver},
        {{"-S"}, Expect::Saver},
        {{"S"}, Expect::Saver},
        {{"/c"}, Expect::ConfigureWithActive},
        {{"-c"}, Expect::ConfigureWithActive},
        {{"c"}, Expect::ConfigureWithActive},
        {{"/C"}, Expect::ConfigureWithActive},
        {{"-C"}, Expect::ConfigureWithActive},
        {{"C"}, Expect::ConfigureWithActive},
        {{}, Expect::ConfigureWithoutParent},     // no argument at all
        {{""}, Expect::ConfigureWithoutParent},   // one empty argument
        {{"/c:123"}, Expect::Nothing},
        {{"/s "}, Expect::Nothing},               // blanks are not removed
        {{" /s"}, Expect::Nothing},
        {{"/s", "x"}, Expect::Nothing},           // "/s x"
        {{"/p"}, Expect::Nothing},
        {{"//s"}, Expect::Nothing},
        {{"/"}, Expect::Nothing},
        {{"sc"}, Expect::Nothing},
        {{"\xd3"}, Expect::Nothing},              // not a letter A..Z, whatever its case
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        // Each row starts from a fresh program, since the rows share one process and its
        // application object.
        FreshProgram(kWidth, kHeight);
        g_configureCalls.clear();
        // Another window of the program is active when it starts.
        CWnd other;
        ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_EQ(GetActiveWindow(), other.m_hWnd);
        // Ends the run at 300 ms of the headless clock; otherwise nothing would close the saver in
        // the rows that start it.
        headless::EndAt(300);
        int code;
        size_t windows, reads;
        {
            // Begins after the other window was made, so that window is not in the count. The
            // counts are copied to variables outside this block because the watch ends with it.
            Watch watch(trace::Window | trace::Profile | trace::Mem);
            code = Run(r.args);
            windows = watch.Count("CreateWindowEx");
            reads = watch.Count("GetPrivateProfileString") + watch.Count("GetPrivateProfileInt");
            EXPECT_TRUE(watch.LiveBlocks().empty()) << "row " << i << ": the film went in ExitInstance";
        }
        EXPECT_EQ(code, 0) << "row " << i;
        EXPECT_EQ(theApp.m_pFilm, nullptr) << "row " << i;
        switch (r.expect) {
        case Expect::Saver:
            EXPECT_EQ(windows, 1u) << "row " << i << ": the saver's window";
            // One read for the film's name and three for the flags Bouncing, Fast and AutoReverse.
            EXPECT_EQ(reads, 4u) << "row " << i;
            EXPECT_TRUE(g_configureCalls.empty()) << "row " << i;
            break;
        case Expect::ConfigureWithActive:
            ASSERT_EQ(g_configureCalls.size(), 1u) << "row " << i;
            EXPECT_EQ(g_configureCalls[0].parentHwnd, other.m_hWnd) << "row " << i;
            EXPECT_EQ(windows, 0u) << "row " << i;
            EXPECT_EQ(reads, 0u) << "row " << i << ": the saver's settings are not read";
            break;
        // The other window is active here too, so a null parent shows that this path does not ask
        // for the active window.
        case Expect::ConfigureWithoutParent:
            ASSERT_EQ(g_configureCalls.size(), 1u) << "row " << i;
            EXPECT_EQ(g_configureCalls[0].parent, nullptr) << "row " << i;
            EXPECT_EQ(windows, 0u) << "row " << i;
            break;
        case Expect::Nothing:
            EXPECT_TRUE(g_configureCalls.empty()) << "row " << i;
            EXPECT_EQ(windows, 0u) << "row " << i;
            EXPECT_EQ(reads, 0u) << "row " << i;
            break;
        }
        // Destroyed only after the checks, which still compare with its handle.
        other.DestroyWindow();
    }
}

// The counterpart of the "/c" rows above: the same argument, but with no active window to become
// the parent.
TEST_F(ModeTest, ConfiguringWithNoActiveWindowHasNoParent)
{
    ASSERT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(Run({"/c"}), 0);
    ASSERT_EQ(g_configureCalls.size(), 1u);
    EXPECT_EQ(g_configureCalls[0].parent, nullptr);
}

// The framework takes the title from string 57344.
TEST_F(ModeTest, TheTitleComesFromTheStringTable)
{
    // An argument that selects no mode is enough, since the title is set during start-up whatever
    // follows.
    Run({"/x"});
    ASSERT_NE(theApp.m_pszAppName, nullptr);
    EXPECT_STREQ(theApp.m_pszAppName, "Vistrane");
}

}  // namespace
}  // namespace vistrane_test
