// One tick of the saver with the built-in film: Animate (the step, the
// frame's decode, the stretch onto the screen, the erased strips), alone and
// with the present that follows it, on screens of growing size. The cost
// must follow the sprite's size, not the screen's.
#include "bench/builtin_saver.h"
#include "bench/median_reporter.h"
#include "platform/backend/headless/headless.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// The saver running on a w × h headless screen with the built-in film, as
// saver mode starts it.
CSpriteWnd* StartSaver(int w, int h)
{
    headless::Reset();
    headless::SetScreenSize(w, h);
    return bench::StartBuiltinSaver();
}

void StopSaver(CSpriteWnd* wnd)
{
    bench::StopBuiltinSaver(wnd);
    headless::Reset();
}

void BM_Animate(benchmark::State& state)
{
    CSpriteWnd* wnd = StartSaver(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!wnd) {
        state.SkipWithError("the saver did not start");
        return;
    }
    for (auto _ : state) wnd->Animate();
    state.counters["sprite_pixels"] = theApp.m_filmInfo.cxDisplay * theApp.m_filmInfo.cyDisplay;
    StopSaver(wnd);
}
BENCHMARK(BM_Animate)->Args({1024, 768})->Args({3840, 2160});

void BM_AnimateAndPresent(benchmark::State& state)
{
    CSpriteWnd* wnd = StartSaver(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!wnd) {
        state.SkipWithError("the saver did not start");
        return;
    }
    for (auto _ : state) {
        wnd->Animate();
        gdi::PresentScreen();
    }
    StopSaver(wnd);
}
BENCHMARK(BM_AnimateAndPresent)->Args({1024, 768})->Args({3840, 2160});

void PrintRatios(const bench::MedianReporter& r)
{
    std::printf("\nCPU time per tick, 3840x2160 / 1024x768 (the goal is at most 1.1)\n");
    for (const char* name : {"BM_Animate", "BM_AnimateAndPresent"}) {
        double small = r.Time(std::string(name) + "/1024/768"), large = r.Time(std::string(name) + "/3840/2160");
        if (small == 0 || large == 0) continue;
        std::printf("%-22s %10.0f ns %10.0f ns %8.3f\n", name, small, large, large / small);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::MedianReporter reporter(bench::MedianReporter::Clock::Cpu, benchmark::ConsoleReporter::OO_Tabular);
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    PrintRatios(reporter);
    return 0;
}
