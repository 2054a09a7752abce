// The framework's window objects, message maps, device contexts and
// brushes, and the application object's start-up.
#include "tests/platform/layer_fixture.h"

#include "platform/afx.h"
#include "platform/gdi/gdi_object.h"

namespace vistrane_test {
namespace {

using FrameworkTest = LayerTest;

// A window object that deletes itself after its last message, as the
// saver's windows do.
class SelfDeleting : public CWnd {
public:
    // Both records are static because the object is already gone when the test reads them. They
    // also outlive the test, so a test must reset them before it makes a window.
    static inline std::vector<UINT> seen;
    static inline bool deleted = false;
    ~SelfDeleting() override { deleted = true; }

protected:
    // The message is recorded before the base class handles it, so messages sent from inside that
    // handling land behind the one that caused them. Handling WM_NCDESTROY ends in PostNcDestroy,
    // which frees the object, so no member may be touched after the base call.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(message);
        if (message == WM_DESTROY) PostQuitMessage(0);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // This needs an object made with new, and nobody else may delete it.
    void PostNcDestroy() override { delete this; }
};

TEST_F(FrameworkTest, CreateExAttachesFromTheFirstMessageAndPostNcDestroyComesLast)
{
    SelfDeleting::seen.clear();
    SelfDeleting::deleted = false;
    auto* wnd = new SelfDeleting();
    // The name is held across two more registrations and then used by CreateEx. It must therefore
    // stay unchanged: if every name were written into one shared buffer, the comparison with style
    // 0 would find equal strings.
    LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    EXPECT_STREQ(AfxRegisterWndClass(CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), cls);
    EXPECT_STRNE(AfxRegisterWndClass(0), cls);
    ASSERT_TRUE(wnd->CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                              GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr));
    // The handle is copied now because wnd dangles once the message loop has run.
    HWND h = wnd->m_hWnd;
    ASSERT_NE(h, nullptr);
    ASSERT_FALSE(SelfDeleting::seen.empty());
    EXPECT_EQ(SelfDeleting::seen.front(), WM_NCCREATE);
    EXPECT_EQ(CWnd::FromHandle(h), wnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), wnd);
    EXPECT_EQ(CWnd::FromHandle(GetActiveWindow()), wnd);

    // Posting only queues WM_CLOSE. The loop dispatches it, the default handling destroys the
    // window, and WM_DESTROY posts the quit message that makes GetMessage return 0. WM_NCDESTROY
    // is sent within the same destruction, so the object is deleted before the loop ends.
    wnd->PostMessage(WM_CLOSE);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    EXPECT_TRUE(SelfDeleting::deleted);
    EXPECT_EQ(SelfDeleting::seen.back(), WM_NCDESTROY);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(FrameworkTest, FromHandleMakesTemporaryObjectsThatIdleProcessingDeletes)
{
    HWND plain = MakePopup();
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, plain);
    EXPECT_EQ(CWnd::FromHandle(plain), temp);
    // The permanent map holds no entry for a window that no CWnd created or attached, although
    // FromHandle keeps returning the same temporary object.
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(uintptr_t{12345})), nullptr);
    struct App : CWinApp {
    } app;
    // Count 0 asks for another idle call and count 1 reports that nothing is left to do. The
    // pointer in temp must not be used after these calls.
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_FALSE(app.OnIdle(1));
    EXPECT_TRUE(IsWindow(plain)) << "deleting the temporary object leaves the window";
}

class Commands : public CWnd {
public:
    int changes = 0;
    int others = 0;
    void OnChange() { changes++; }
    void OnOther() { others++; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Commands, CWnd)
ON_BN_CLICKED(1001, OnChange)
ON_COMMAND(2000, OnOther)
END_MESSAGE_MAP()

class MoreCommands : public Commands {
    DECLARE_MESSAGE_MAP()
};
// This map has no entries, so a command sent to a MoreCommands window reaches a handler only if
// the search goes on into the map of Commands.
BEGIN_MESSAGE_MAP(MoreCommands, Commands)
END_MESSAGE_MAP()

TEST_F(FrameworkTest, MessageMapsRunCommandHandlersThroughTheirBases)
{
    // This class does not delete itself in PostNcDestroy, so the test owns the object and deletes
    // it below.
    auto* owned = new MoreCommands();
    MoreCommands& wnd = *owned;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    struct Row {
        WORD id;
        WORD code;
        int changes, others;
    };
    // The counts are running totals, so a row that must run no handler repeats the totals before
    // it. Id 1002 has no entry, and id 1001 with code 5 does not match the entry for BN_CLICKED.
    const Row rows[] = {{1001, BN_CLICKED, 1, 0}, {2000, 0, 1, 1}, {1002, BN_CLICKED, 1, 1}, {1001, 5, 1, 1}};
    for (size_t i = 0; i < std::size(rows); i++) {
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(rows[i].id, rows[i].code), 0);
        EXPECT_EQ(wnd.changes, rows[i].changes) << "row " << i;
        EXPECT_EQ(wnd.others, rows[i].others) << "row " << i;
    }
    HWND h = wnd.m_hWnd;
    // The destructor destroys a window that is still attached.
    delete owned;
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(FrameworkTest, DeviceContextAndBrushObjects)
{
    size_t objects = gdi::LiveObjects();
    {
        CDC dc;
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(dc.Attach(screen));
        EXPECT_FALSE(dc.Attach(screen));
        PALETTEENTRY e{1, 2, 3, 0};
        LOGPALETTE lp{0x300, 1, {e}};
        HPALETTE pal = CreatePalette(&lp);
        EXPECT_EQ(dc.SelectPalette(pal, FALSE), gdi::DefaultPalette());
        EXPECT_EQ(dc.RealizePalette(), 0u);
        {
            CBrush brush(RGB(0x12, 0x34, 0x56));
            // Right and bottom are exclusive: the fill covers x 2 to 3 and y 3 to 4, so (3, 4) is
            // its last pixel and (4, 4) lies outside.
            RECT r{2, 3, 4, 5};
            dc.FillRect(&r, &brush);
        }
        // Detaching hands the screen context back to the test, which got it from GetDC and must
        // release it itself.
        EXPECT_EQ(dc.Detach(), screen);
        EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
        DeleteObject(pal);
    }
    gdi::PresentScreen();
    EXPECT_EQ(headless::Pixel(3, 4), 0x123456u);
    EXPECT_EQ(headless::Pixel(4, 4), 0u);
    EXPECT_EQ(gdi::LiveObjects(), objects) << "the brush went with its object";
    EXPECT_EQ(gdi::LiveDcs(), 0u);
}

TEST_F(FrameworkTest, StartUpNamesAndCommandLine)
{
    static const StringResource strings[] = {{AFX_IDS_APP_TITLE, "Vistrane"}};
    static const ModuleResources resources = {nullptr, 0, nullptr, 0, strings, 1};
    const ModuleResources* old = RegisterModuleResources(&resources);
    struct Row {
        std::vector<const char*> argv;
        const char* cmdLine;
    };
    // The arguments after the program's name are joined with one space each. An empty argument
    // still gets its separator, so "" and "x" give " x".
    const Row rows[] = {{{"vistrane"}, ""}, {{"vistrane", "/s"}, "/s"}, {{"vistrane", "/c:", "12"}, "/c: 12"}, {{"vistrane", "", "x"}, " x"}};
    for (size_t i = 0; i < std::size(rows); i++) {
        struct App : CWinApp {
        } app;
        EXPECT_EQ(AfxGetApp(), &app);
        std::vector<char*> argv;
        for (const char* a : rows[i].argv) argv.push_back(const_cast<char*>(a));
        app.InitFromArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_STREQ(app.m_lpCmdLine, rows[i].cmdLine) << "row " << i;
        EXPECT_STREQ(app.m_pszAppName, "Vistrane") << "row " << i;
        EXPECT_EQ(app.m_hInstance, AfxGetInstanceHandle());
        EXPECT_NE(app.m_hInstance, nullptr);
        EXPECT_EQ(app.ExitInstance(), 0) << "row " << i << ": no loop ran";
    }
    // The title string has to be gone before the next two objects start up, or it could supply the
    // name that they are checked for.
    RegisterModuleResources(nullptr);
    struct Named : CWinApp {
        Named() : CWinApp("Given") {}
    } named;
    char arg0[] = "prog";
    char* argv[] = {arg0};
    named.InitFromArguments(1, argv);
    EXPECT_STREQ(named.m_pszAppName, "Given");
    struct Unnamed : CWinApp {
    } unnamed;
    unnamed.InitFromArguments(1, argv);
    EXPECT_STRNE(unnamed.m_pszAppName, "") << "without string 57344 the executable's name";
    EXPECT_STRNE(unnamed.m_pszAppName, "Vistrane");
    RegisterModuleResources(old);
}

}  // namespace
}  // namespace vistrane_test
