// Peak memory of vistrane-sim playing a film of about 5 MB: the film's share
// of it (the peak less that of the same run with the built-in film) as a
// multiple of the film's size, against the goal of 2 (loading holds the
// file's image and the film's copy of its frames at once); and the time
// from exec to exit of vistrane-sim --ticks 1 with the built-in film.
//
//   bench_memory VISTRANE_SIM [--runs N] [--ticks N] [--screen WxH]
//
// The film: frames of 8-bit noise (which LZW cannot shrink) of 320 x 240,
// as many as make 5 MB, written by the film writer into a settings folder
// of its own. The peak is the child's ru_maxrss (the resident set's high
// water mark, shared libraries included); the same run with the built-in
// film gives what the process holds without a large film.
#include "tests/support/run_process.h"
#include "film/film_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


namespace {

using vistrane_test::Spawned;

// Runs the program with these arguments; its output goes nowhere.
Spawned Spawn(const std::string& path, const std::vector<std::string>& args)
{
    return vistrane_test::Spawn(path, args, "/dev/null", "/dev/null");
}

constexpr int kFrameW = 320, kFrameH = 240;
constexpr size_t kFilmBytes = 5u << 20;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kShareGoal = 2.0;  // the film's share of the peak, in films

// A film of noise frames of at least kFilmBytes; returns its size.
size_t WriteNoiseFilm(const std::string& path)
{
    film_writer::FilmDesc desc = film_writer::MakeFilmDesc(8, kFrameW, kFrameH);
    for (int i = 0; i < 256; i++) desc.colors.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    desc.rate = film_writer::FilmRate{1, 10, 0};
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> records;
    size_t bytes = 0;
    while (bytes < kFilmBytes) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kFrameW) * kFrameH);
        for (auto& p : pixels) p = static_cast<uint8_t>(rng());
        records.push_back(film_writer::FrameRecord(film_writer::PackPixels(pixels, kFrameW, kFrameH, 8)));
        bytes += records.back().size();
    }
    std::vector<uint8_t> image = film_writer::JoinChunks(film_writer::FilmChunks(desc, records));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return image.size();
}

// The most bytes that the layer's memory blocks held at once, from the
// trace of the mem channel, and the sizes of the blocks of 64 KiB and more
// that were live then.
size_t PeakOfBlocks(const std::string& traceFile, std::vector<size_t>& largeAtPeak)
{
    static const std::regex kAlloc(R"re("fn":"(?:Global|Local)Alloc".*"size":([0-9]+),"result":([0-9]+))re");
    static const std::regex kFree(R"re("fn":"(?:Global|Local)Free".*"h":([0-9]+))re");
    std::ifstream in(traceFile);
    std::map<unsigned long, size_t> live;
    size_t bytes = 0, peak = 0;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, kAlloc)) {
            size_t size = std::stoull(m[1]);
            live[std::stoul(m[2])] = size;
            bytes += size;
            if (bytes > peak) {
                peak = bytes;
                largeAtPeak.clear();
                for (const auto& [h, n] : live)
                    if (n >= 65536) largeAtPeak.push_back(n);
            }
        } else if (std::regex_search(line, m, kFree)) {
            auto it = live.find(std::stoul(m[1]));
            if (it != live.end()) {
                bytes -= it->second;
                live.erase(it);
            }
        }
    }
    return peak;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_memory VISTRANE_SIM [--runs N] [--ticks N] [--screen WxH]\n");
        return 2;
    }
    std::string sim = argv[1];
    int runs = 21, ticks = 50;
    std::string screen = "640x480";
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--ticks") ticks = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--screen") screen = argv[i + 1];
    }
    int screenW = 0, screenH = 0;
    if (std::sscanf(screen.c_str(), "%dx%d", &screenW, &screenH) != 2) {
        std::fprintf(stderr, "bench_memory: --screen takes WxH\n");
        return 2;
    }

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vistrane-bench-memory-" + std::to_string(getpid()));
    fs::create_directories(dir / "film");
    fs::create_directories(dir / "builtin");
    std::string film = (dir / "noise.kfm").string();
    // The film is made by a child of its own: a process's high-water mark
    // passes to the processes it spawns (they start as a copy of it), and
    // this one must stay small for the figures of vistrane-sim to be its own.
    pid_t maker = fork();
    if (maker == 0) _exit(WriteNoiseFilm(film) >= kFilmBytes ? 0 : 1);
    int makerStatus = -1;
    waitpid(maker, &makerStatus, 0);
    std::error_code ec;
    const size_t filmBytes = fs::file_size(film, ec);
    if (maker < 0 || makerStatus != 0 || ec) {
        std::fprintf(stderr, "bench_memory: the film could not be made\n");
        fs::remove_all(dir);
        return 1;
    }
    std::ofstream(dir / "film" / "vistrane.INI") << "[Film]\r\nName=" << film << "\r\n";

    // The frame bitmap: header, 256 colour slots, rows of a multiple of 4 bytes.
    const size_t bitmapBytes = 40 + 4 * 256 + static_cast<size_t>((kFrameW * 8 + 31) / 32 * 4) * kFrameH;
    const size_t screenBytes = 2 * static_cast<size_t>(screenW) * static_cast<size_t>(screenH) * 4;
    const std::vector<std::string> common = {"--screen", screen, "--ticks", std::to_string(ticks)};

    auto args = [&](const fs::path& windir) {
        std::vector<std::string> a = {"--windir", windir.string()};
        a.insert(a.end(), common.begin(), common.end());
        return a;
    };
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    Spawned withFilm = Spawn(sim, args(dir / "film"));
    std::vector<std::string> traced = args(dir / "film");
    const std::string traceFile = (dir / "mem.trace").string();
    traced.insert(traced.end(), {"--trace", traceFile, "--channels", "mem"});
    Spawned tracedRun = Spawn(sim, traced);
    std::vector<size_t> atPeak;
    const size_t livePeak = tracedRun.status == 0 ? PeakOfBlocks(traceFile, atPeak) : 0;
    Spawned builtin = Spawn(sim, args(dir / "builtin"));
    Spawned bare = Spawn(sim, {"--help"});

    std::printf("film: %zu bytes (%.2f MiB), %dx%d at 8 bits; frame bitmap %zu bytes; screen %s (the layer's surface and the "
                "headless backend's presented copy: %.2f MiB)\n",
                filmBytes, filmBytes / kMiB, kFrameW, kFrameH, bitmapBytes, screen.c_str(), screenBytes / kMiB);
    if (withFilm.status != 0 || builtin.status != 0) {
        std::fprintf(stderr, "bench_memory: vistrane-sim ended with %d (the film) and %d (the built-in film)\n", withFilm.status,
                     builtin.status);
        fs::remove_all(dir);
        return 1;
    }
    const double peak = withFilm.maxRssKiB * 1024.0, base = builtin.maxRssKiB * 1024.0;
    const double budget = static_cast<double>(filmBytes + bitmapBytes) + 4 * kMiB;
    std::printf("peak resident memory, %d ticks: %.2f MiB with the film, %.2f MiB with the built-in film\n", ticks, peak / kMiB,
                base / kMiB);
    std::printf("film + bitmap + 4 MiB = %.2f MiB; peak / that = %.3f; peak - film - bitmap = %.2f MiB\n", budget / kMiB,
                peak / budget, (peak - static_cast<double>(filmBytes + bitmapBytes)) / kMiB);
    std::printf("vistrane-sim --help (the process with its libraries, no screen and no film): %.2f MiB\n", bare.maxRssKiB / 1024.0);
    std::printf("(this program's own high-water mark, which the figures above cannot be below: %.2f MiB)\n", self.ru_maxrss / 1024.0);
    if (livePeak > 0) {
        std::printf("the layer's memory blocks at their most (mem trace): %.2f MiB, of which blocks of 64 KiB or more:", livePeak / kMiB);
        for (size_t n : atPeak) std::printf(" %zu", n);
        std::printf(" bytes\n");
    }
    const double share = (peak - base) / static_cast<double>(filmBytes);
    std::printf("the film's share of the peak (peak - built-in film's peak) = %.2f MiB = %.2f x the film\n", (peak - base) / kMiB,
                share);
    std::printf("goal: the film's share at most %.1f x the film (its file image and the film's copy of its frames, while it "
                "loads): %s\n",
                kShareGoal, share <= kShareGoal ? "met" : "not met");

    // Start-up: exec to exit of one tick with the built-in film, on the
    // simulator's own default screen.
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        Spawned r = Spawn(sim, {"--windir", (dir / "builtin").string(), "--ticks", "1"});
        if (r.status != 0) {
            std::fprintf(stderr, "bench_memory: vistrane-sim --ticks 1 ended with %d\n", r.status);
            fs::remove_all(dir);
            return 1;
        }
        times.push_back(r.seconds * 1000);
    }
    std::printf("vistrane-sim --ticks 1 (built-in film, 1024x768), exec to exit over %d runs: median %.2f ms, min %.2f ms, max %.2f ms\n",
                runs, Median(times), *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    fs::remove_all(dir);
    return 0;
}
