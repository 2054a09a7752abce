// One tick of the saver with the built-in film on the real SDL backend: the
// X display's size is the screen's (run it on an Xvfb of each size; see
// sdl_present.sh). Timed in real time, since the X server does part of
// the work. Without a display it says so and does nothing.
#include "app/saver_app.h"
#include "display/sprite_wnd.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/gdi/screen.h"
#include "res/builtin_film.h"
#include "res/resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

CSpriteWnd* g_wnd = nullptr;

// The saver started as saver mode starts it, once for the whole run: the
// backend's window appears and the whole screen is presented once.
CSpriteWnd* Saver()
{
    if (g_wnd) return g_wnd;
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
    g_wnd = wnd;
    return wnd;
}

// The SDL driver leaves the headless one unstarted when SDL drives a
// display; when SDL could not start, it falls back to it.
bool SdlShows() { return headless::HeadlessDriver::Current() == nullptr; }

void Counters(benchmark::State& state)
{
    state.counters["screen_w"] = GetSystemMetrics(SM_CXSCREEN);
    state.counters["screen_h"] = GetSystemMetrics(SM_CYSCREEN);
}

void BM_SdlAnimateAndPresent(benchmark::State& state)
{
    CSpriteWnd* wnd = Saver();
    if (!wnd || !SdlShows()) {
        state.SkipWithError("the saver did not start on the SDL backend");
        return;
    }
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
    CSpriteWnd* wnd = Saver();
    if (!wnd || !SdlShows()) {
        state.SkipWithError("the saver did not start on the SDL backend");
        return;
    }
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

// The console output, and a last line for sdl_present.sh: the median real
// time of each benchmark in nanoseconds, and (NAME/cpu) the median CPU
// time of this process, without the X server's.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Iteration) {
                m_times[name].push_back(r.GetAdjustedRealTime());
                m_times[name + "/cpu"].push_back(r.GetAdjustedCPUTime());
            } else if (r.aggregate_name == "median") {
                m_medians[name] = r.GetAdjustedRealTime();
                m_medians[name + "/cpu"] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // With repetitions, the median that Google Benchmark reports; else the
    // median of the runs seen.
    void PrintSummary() const
    {
        std::map<std::string, double> medians = m_medians;
        for (const auto& [name, times] : m_times) {
            if (medians.count(name)) continue;
            std::vector<double> t = times;
            std::sort(t.begin(), t.end());
            medians[name] = t[t.size() / 2];
        }
        std::printf("summary screen=%dx%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        for (const auto& [name, t] : medians) std::printf(" %s=%.0f", name.c_str(), t);
        std::printf("\n");
    }

private:
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_medians;
};

}  // namespace

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("bench_present_sdl: skipped: no X display (run it under tests/e2e/run_xvfb.sh -s WIDTHxHEIGHTx24)\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintSummary();
    if (g_wnd) DestroyWindow(g_wnd->m_hWnd);
    delete theApp.m_pFilm;
    theApp.m_pFilm = nullptr;
    return 0;
}
