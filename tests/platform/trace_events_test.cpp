// The trace events of the layer's calls, with their arguments as passed.
#include "tests/platform/layer_fixture.h"

#include "platform/trace/trace.h"

namespace vistrane_test {
namespace {

// Collects the layer's trace lines while a test runs. The sink writes into this object's lines, so
// it must be gone before the fixture is.
class TraceEventsTest : public LayerTest {
protected:
    void SetUp() override
    {
        // The base sets up first and the channels are switched on last, so the calls of its own
        // set-up do not land in lines.
        LayerTest::SetUp();
        trace::SetSink([this](const std::string& l) { lines.push_back(l); });
        trace::SetChannels(trace::Msg | trace::Timer | trace::Window | trace::Gdi | trace::Cursor);
    }
    void TearDown() override
    {
        // In the reverse order of SetUp: tracing stops and the sink goes before the base takes the
        // layer down.
        trace::SetChannels(0);
        trace::SetSink(nullptr);
        LayerTest::TearDown();
    }
    // The last line of this call, without "ch", "fn" and "t".
    std::string Find(const std::string& fn)
    {
        // Searching from the end makes the latest call win when a function was traced more than
        // once.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            const std::string& l = *it;
            size_t at = l.find("\"fn\":\"" + fn + "\"");
            if (at == std::string::npos) continue;
            // The first comma after "t" ends the time. What follows it, less the closing brace, is
            // returned: a line ending in "t":5,"code":3} gives "code":3. An event with no fields
            // of its own has no such comma and gives an empty string.
            size_t after = l.find(',', l.find("\"t\":"));
            return after == std::string::npos ? "" : l.substr(after + 1, l.size() - after - 2);
        }
        // Matches no expected field list, so the failure message names the function that was not
        // traced.
        return "(no " + fn + ")";
    }
    std::vector<std::string> lines;
};

TEST_F(TraceEventsTest, CallsTraceTheirArguments)
{
    HWND h = CreateWindowEx(WS_EX_TOPMOST, RecordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
    SetTimer(h, 42, 125, nullptr);
    KillTimer(h, 42);
    PostMessage(h, WM_CLOSE, 0, 0);
    PostQuitMessage(3);
    // Far outside the screen on purpose: the trace must show the arguments as passed, not as
    // clamped. The same goes for the rectangle of 321 x 201 below.
    SetCursorPos(-5, 900);
    SetCursor(nullptr);
    HDC dc = GetDC(nullptr);
    HBRUSH b = CreateSolidBrush(RGB(0x12, 0xAB, 0x00));
    RECT r{0, 0, 321, 201};
    FillRect(dc, &r, b);
    PALETTEENTRY e{0, 0, 0, 0};
    LOGPALETTE lp{0x300, 1, {e}};
    HPALETTE pal = CreatePalette(&lp);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    // The 8 extra bytes are the colour table: a 1-bit DIB has two entries of 4 bytes each.
    std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 8, 0);
    auto* bh = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    *bh = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    // Two rows of 2 pixels at 1 bit each; a DIB pads each row to 4 bytes, which makes 8.
    uint8_t bits[8] = {};
    StretchDIBits(dc, 12, 5, -2, 2, 0, 0, 2, 2, bits, reinterpret_cast<BITMAPINFO*>(header.data()), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(nullptr, dc);

    struct Row {
        const char* fn;
        const char* fields;
    };
    // The style is WS_POPUP | WS_VISIBLE, 0x90000000, in decimal. The result of SetCursor is the
    // cursor it replaced, here the arrow, 32512. Windows and bits appear as small numbers, not as
    // addresses.
    const Row rows[] = {
        {"CreateWindowEx", R"("exstyle":8,"style":2415919104,"x":0,"y":0,"w":320,"h":200,"result":1)"},
        {"SetTimer", R"("hwnd":1,"id":42,"period":125,"result":42)"},
        {"KillTimer", R"("hwnd":1,"id":42,"result":true)"},
        {"PostMessage", R"("hwnd":1,"msg":"WM_CLOSE","wParam":0,"lParam":0,"result":true)"},
        {"PostQuitMessage", R"("code":3)"},
        {"SetCursorPos", R"("x":-5,"y":900)"},
        {"SetCursor", R"("cursor":null,"result":32512)"},
        {"FillRect", R"("rect":[0,0,321,201],"color":"#12ab00")"},
        {"StretchDIBits", R"("x":12,"y":5,"w":-2,"h":2,"sx":0,"sy":0,"sw":2,"sh":2,"bits":1,"result":2)"},
        {"RealizePalette", R"("hdc":)"},
        {"GetDC", R"("hwnd":null,"result":)"},
        {"ReleaseDC", R"("hwnd":null,"hdc":)"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        std::string got = Find(rows[i].fn);
        // A prefix test: rfind from position 0 can match only at the start. That lets the last
        // three rows leave the value of a handle open.
        EXPECT_EQ(got.rfind(rows[i].fields, 0), 0u) << "row " << i << " " << rows[i].fn << ": " << got;
    }
    EXPECT_NE(Find("SelectPalette").find("\"background\":false"), std::string::npos);
    for (const std::string& l : lines) EXPECT_EQ(l.front(), '{') << l;
    DeleteObject(b);
    DeleteObject(pal);
}

// The simulator compares runs: the same calls give the same trace, with no
// addresses in it.
TEST_F(TraceEventsTest, TheSameRunGivesTheSameTrace)
{
    auto run = [this] {
        // Both runs must start from the same state of the layer. The lines are cleared after
        // Fresh, so that nothing it traces counts.
        Fresh();
        lines.clear();
        CWnd wnd;
        wnd.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW)), "", WS_POPUP | WS_VISIBLE, 0, 0,
                     320, 200, nullptr, nullptr);
        HDC dc = GetDC(nullptr);
        CBrush brush(RGB(1, 2, 3));
        RECT r{1, 2, 3, 4};
        FillRect(dc, &r, brush);
        SetTimer(wnd.m_hWnd, 42, 50, nullptr);
        headless::MouseMoveBy(20, 5, 5);
        headless::MouseButton(30, headless::Button::Left, true);
        headless::Key(40, "Escape", true);
        headless::EndAt(200);
        MSG m;
        // WM_CLOSE ends the loop without being dispatched, so the window still exists afterwards
        // and is destroyed by hand.
        while (GetMessage(&m, nullptr, 0, 0) && m.message != WM_CLOSE) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        ReleaseDC(nullptr, dc);
        wnd.DestroyWindow();
        // Returns a copy, since the next run clears the member.
        return lines;
    };
    std::vector<std::string> first = run();
    std::vector<std::string> second = run();
    // Two empty traces would be equal as well, so the run must have produced a fair number of
    // lines.
    EXPECT_GT(first.size(), 50u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace vistrane_test
