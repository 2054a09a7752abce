// Fuzz target: `kfm make` on one hostile picture file, a PNG or an
// animated GIF (the input's bytes, as a file in memory). The reading of the
// frames (their placement on the GIF's screen, disposal, colour tables,
// transparency, interlacing, sizes; the PNG's kinds and depths) must never
// crash, and what it gives must hold together: every frame the size of the
// first with colour numbers that exist, the same frames at every reading,
// and a film made of them that the saver loads and `kfm check` finds no
// error in.
#include "film/film.h"
#include "tools/kfm/film_check.h"
#include "tools/kfm/film_input.h"
#include "tools/kfm/film_maker.h"
#include "tools/kfm/gif_files.h"
#include "tools/kfm/progress.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The pixels of all frames together that one run reads: the tool's own
// bound (kMostPixelsInAll) is tested elsewhere; a fuzzer spends its time
// better on many small pictures than on a few that fill the memory.
constexpr uint64_t kFuzzPixels = 1u << 16;

void Check(bool ok)
{
    if (!ok) std::abort();
}

// A file in memory, emptied and refilled for every input, named by its
// descriptor.
struct MemoryFile {
    explicit MemoryFile(const char* name) : fd(memfd_create(name, MFD_CLOEXEC))
    {
        if (fd < 0) std::abort();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void Fill(const uint8_t* data, size_t size) const
    {
        Check(ftruncate(fd, 0) == 0);
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            Check(n > 0);
            done += static_cast<size_t>(n);
        }
    }
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        for (off_t at = 0;;) {
            ssize_t n = pread(fd, buffer, sizeof buffer, at);
            Check(n >= 0);
            if (n == 0) return bytes;
            bytes.insert(bytes.end(), buffer, buffer + n);
            at += n;
        }
    }
    int fd;
    std::string path;
};

uint32_t BigEndian32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The pixels the file asks for, as far as they can be known before it is
// read: a PNG's header (its one frame), a GIF's screen times its frames.
uint64_t PixelsAskedFor(const uint8_t* data, size_t size, const std::string& path)
{
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 24 && std::memcmp(data, kPng, sizeof kPng) == 0)
        return static_cast<uint64_t>(BigEndian32(data + 16)) * BigEndian32(data + 20);
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0) {
        auto scan = kfm::ScanGif(path);
        if (!scan.ok()) return 0;
        return static_cast<uint64_t>(scan.value().width) * static_cast<uint64_t>(scan.value().height) *
               scan.value().delays.size();
    }
    return 0;
}

// The frames as one reading gives them: each frame's colour numbers.
std::vector<std::vector<uint32_t>> ReadAll(kfm::FilmInput& input)
{
    std::vector<std::vector<uint32_t>> frames;
    int width = 0, height = 0;
    kfm::Status read = input.Read([&](const kfm::InputFrame& f) -> kfm::Status {
        Check(f.number == frames.size());
        Check(f.width > 0 && f.height > 0 && f.colours != nullptr);
        if (f.number == 0) {
            width = f.width;
            height = f.height;
        }
        Check(f.width == width && f.height == height);
        size_t count = static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
        const size_t known = input.Colours().size();
        for (size_t i = 0; i < count; i++) Check(f.colours[i] < known);
        if (f.indices) {
            Check(f.palette != nullptr);
            for (size_t i = 0; i < count; i++) Check(f.indices[i] < f.palette->size());
        }
        frames.emplace_back(f.colours, f.colours + count);
        return kfm::Ok();
    });
    if (!read.ok()) {
        Check(!read.problem().message.empty());
        frames.clear();
    } else {
        Check(frames.size() == input.Frames());
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const MemoryFile picture("kfm-make-fuzz-input");
    static const MemoryFile film("kfm-make-fuzz-film");
    picture.Fill(data, size);
    if (PixelsAskedFor(data, size, picture.path) > kFuzzPixels) return 0;

    auto opened = kfm::OpenFilmInput({picture.path});
    if (!opened.ok()) {
        Check(!opened.problem().message.empty());
        return 0;
    }
    kfm::FilmInput& input = *opened.value();
    std::vector<std::vector<uint32_t>> first = ReadAll(input);
    if (first.empty()) return 0;
    Check(ReadAll(input) == first);

    // The film, made with the tool's defaults; a clock that stands still
    // keeps the progress quiet.
    kfm::Progress progress(stderr, false, [] { return std::chrono::steady_clock::time_point{}; });
    auto plan = kfm::PlanFilm(input, kfm::MakeOptions{}, progress);
    if (!plan.ok()) return 0;
    film.Fill(nullptr, 0);
    auto written = kfm::WriteFilmFile(input, plan.value(), film.path, progress);
    if (!written.ok()) return 0;
    std::vector<uint8_t> bytes = film.Bytes();
    Check(bytes.size() == written.value());

    CFilm loaded;
    Check(loaded.LoadFromMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
    Check(static_cast<size_t>(loaded.m_info.nFrames) == first.size());
    kfm::CheckReport report = kfm::CheckFilm(bytes.data(), static_cast<DWORD>(bytes.size()));
    for (const kfm::Finding& f : report.findings) Check(f.severity != kfm::Severity::Error);
    return 0;
}
