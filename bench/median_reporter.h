// The console output of Google Benchmark, and each benchmark's time for the
// tables that the benchmarks print at the end: with repetitions the median
// that Google Benchmark reports, else the median of the runs seen.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Cpu, Real };
    explicit MedianReporter(Clock clock = Clock::Cpu, OutputOptions options = OO_None) : ConsoleReporter(options), m_clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Iteration) {
                m_times[name][0].push_back(r.GetAdjustedCPUTime());
                m_times[name][1].push_back(r.GetAdjustedRealTime());
            } else if (r.aggregate_name == "median") {
                m_medians[name] = {r.GetAdjustedCPUTime(), r.GetAdjustedRealTime()};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // In the unit of the console output (ns unless the benchmark says
    // otherwise), on the reporter's clock or the one given; 0 when the
    // benchmark did not run.
    double Time(const std::string& name) const { return Time(name, m_clock); }
    double Time(const std::string& name, Clock clock) const
    {
        const size_t c = clock == Clock::Cpu ? 0 : 1;
        if (auto m = m_medians.find(name); m != m_medians.end()) return m->second[c];
        auto it = m_times.find(name);
        if (it == m_times.end()) return 0;
        std::vector<double> t = it->second[c];
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

    // The benchmarks that ran, by name.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& [name, t] : m_times) names.push_back(name);
        for (const auto& [name, t] : m_medians)
            if (!m_times.count(name)) names.push_back(name);
        return names;
    }

private:
    Clock m_clock;
    std::map<std::string, std::array<std::vector<double>, 2>> m_times;  // CPU, real
    std::map<std::string, std::array<double, 2>> m_medians;
};

// Runs the benchmarks that the command line asks for through the reporter;
// false when the command line has arguments that Google Benchmark does not
// know (it has said so).
inline bool RunBenchmarks(int argc, char** argv, MedianReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace bench
