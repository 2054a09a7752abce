// One tick of the saver with the built-in film on the real SDL backend: the
// display's size (its primary monitor's) is the screen's (run it on an Xvfb
// of each size, or on X11 and Wayland with the same monitors; see
// sdl_present.sh). Timed in real time, since the display server does part
// of the work. Without a display it says so and does nothing.
#include "bench/builtin_saver.h"
#include "bench/median_reporter.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_driver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

CSpriteWnd* g_wnd = nullptr;

// Started once for the whole run: the backend's window appears and the
// whole screen is presented once.
CSpriteWnd* Saver()
{
    if (!g_wnd) g_wnd = bench::StartBuiltinSaver();
    return g_wnd;
}

// The SDL driver leaves the headless one unstarted when SDL drives a
// display; when SDL could not start, it falls back to it.
bool SdlShows() { return headless::HeadlessDriver::Current() == nullptr; }

void Counters(benchmark::State& state)
{
    state.counters["screen_w"] = GetSystemMetrics(SM_CXSCREEN);
    state.counters["screen_h"] = GetSystemMetrics(SM_CYSCREEN);
}

// The saver, or NULL with the benchmark skipped.
CSpriteWnd* SaverOrSkip(benchmark::State& state)
{
    CSpriteWnd* wnd = Saver();
    if (wnd && SdlShows()) return wnd;
    state.SkipWithError("the saver did not start on the SDL backend");
    return nullptr;
}

void BM_SdlAnimateAndPresent(benchmark::State& state)
{
    CSpriteWnd* wnd = SaverOrSkip(state);
    if (!wnd) return;
    for (auto _ : state) {
        wnd->Animate();
        gdi::PresentScreen();
    }
    Counters(state);
}
BENCHMARK(BM_SdlAnimateAndPresent)->UseRealTime();

// The present alone: one tick's rectangles (the sprite and the strips it
// uncovered) converted into the window's surface and sent to the X server.
void BM_SdlPresent(benchmark::State& state)
{
    CSpriteWnd* wnd = SaverOrSkip(state);
    if (!wnd) return;
    for (auto _ : state) {
        wnd->Animate();
        auto start = std::chrono::steady_clock::now();
        gdi::PresentScreen();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    Counters(state);
}
BENCHMARK(BM_SdlPresent)->UseManualTime();

// The present alone at the saver's own pace: between two ticks the display
// server has a millisecond and the backend takes what it sent (neither is
// timed). Back to back, a compositor on the same processor (Wayland) has
// no time to give a picture's buffer back before the next, and the
// presents that find every buffer taken only note their rectangles for the
// next: their times would not be a tick's.
void BM_SdlPresentPaced(benchmark::State& state)
{
    CSpriteWnd* wnd = SaverOrSkip(state);
    if (!wnd) return;
    for (auto _ : state) {
        wnd->Animate();
        auto start = std::chrono::steady_clock::now();
        gdi::PresentScreen();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        backend::Get().PollInput();
    }
    Counters(state);
}
BENCHMARK(BM_SdlPresentPaced)->UseManualTime();

// A last line for sdl_present.sh: the median real time of each benchmark
// in nanoseconds, and (NAME/cpu) the median CPU time of this process,
// without the X server's.
void PrintSummary(const bench::MedianReporter& r)
{
    std::printf("summary screen=%dx%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    for (const std::string& name : r.Names())
        std::printf(" %s=%.0f %s/cpu=%.0f", name.c_str(), r.Time(name), name.c_str(), r.Time(name, bench::MedianReporter::Clock::Cpu));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::printf("bench_present_sdl: skipped: no display (run it under tests/e2e/run_xvfb.sh -s WIDTHxHEIGHTx24)\n");
        return 0;
    }
    bench::MedianReporter reporter(bench::MedianReporter::Clock::Real, benchmark::ConsoleReporter::OO_Tabular);
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    PrintSummary(reporter);
    bench::StopBuiltinSaver(g_wnd);
    return 0;
}
