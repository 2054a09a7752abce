// One tick of the saver with the built-in film: Animate (the step, the
// frame's decode, the stretch onto the screen, the erased strips), alone and
// with the present that follows it, on screens of growing size. The cost
// must follow the sprite's size, not the screen's.
#include "app/saver_app.h"
#include "display/sprite_wnd.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/screen.h"
#include "res/builtin_film.h"
#include "res/resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The saver running on a w × h headless screen with the built-in film, as
// saver mode starts it.
CSpriteWnd* StartSaver(int w, int h)
{
    headless::Reset();
    headless::SetScreenSize(w, h);
    RegisterModuleResources(SaverResources());
    HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE, g_builtinFilmSize);
    std::memcpy(GlobalLock(image), g_builtinFilm, g_builtinFilmSize);
    GlobalUnlock(image);
    theApp.m_pFilm = new CFilm;
    if (!theApp.m_pFilm->Load(image)) return nullptr;
    GlobalFree(image);
    theApp.m_filmInfo = theApp.m_pFilm->m_info;
    auto* wnd = new CSpriteWnd;
    if (!wnd->StartSaver()) return nullptr;
    gdi::PresentScreen();
    return wnd;
}

void StopSaver(CSpriteWnd* wnd)
{
    if (wnd) DestroyWindow(wnd->m_hWnd);  // the object deletes itself
    delete theApp.m_pFilm;
    theApp.m_pFilm = nullptr;
    theApp.m_filmInfo = FilmInfo{};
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

// The console output, and each benchmark's CPU time (the median over
// repetitions) for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration) m_times[r.run_name.str()].push_back(r.GetAdjustedCPUTime());
            else if (r.aggregate_name == "median") m_medians[r.run_name.str()] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // With repetitions, the median that Google Benchmark reports; else the
    // median of the runs seen; 0 when the benchmark did not run.
    double Time(const std::string& name) const
    {
        if (auto m = m_medians.find(name); m != m_medians.end()) return m->second;
        auto it = m_times.find(name);
        if (it == m_times.end()) return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_medians;
};

void PrintRatios(const RatioReporter& r)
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter);
    return 0;
}
