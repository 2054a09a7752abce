// Helpers for the film tests: films in guarded memory, pixels of a frame
// bitmap, a watch on memory blocks and film events.
#pragma once

#include "film/film.h"
#include "film/film_writer.h"
#include "platform/trace/trace.h"
#include "tests/support/guarded_pages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace film_test {

// Bytes placed so that the last one is the last byte before a page that
// cannot be read or written: reading past them faults at once.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes)
    {
        size_t page = test_support::PageSize();
        m_pages = (bytes.size() + page - 1) / page;
        if (m_pages == 0) m_pages = 1;
        m_base = test_support::MapGuardedPages(m_pages);
        m_data = m_base + m_pages * page - bytes.size();
        if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
        m_size = bytes.size();
    }
    ~GuardedBytes() { test_support::UnmapGuardedPages(m_base, m_pages); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* data() const { return m_data; }
    DWORD size() const { return static_cast<DWORD>(m_size); }

private:
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_pages = 0;
    size_t m_size = 0;
};

// Collects trace events of the given channels while it lives.
class TraceWatch {
public:
    explicit TraceWatch(uint32_t channels)
    {
        trace::SetSink([this](const std::string& line) {
            m_lines.push_back(line);
            m_events.push_back(nlohmann::json::parse(line));
        });
        trace::SetChannels(channels);
    }
    ~TraceWatch()
    {
        trace::SetChannels(0);
        trace::SetSink(nullptr);
    }
    const std::vector<nlohmann::json>& Events() const { return m_events; }
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Memory blocks allocated while watching and not freed since.
    std::vector<std::string> LiveBlocks() const
    {
        std::map<std::pair<bool, uint64_t>, std::string> live;
        for (const auto& e : m_events) {
            if (e["ch"] != "mem") continue;
            std::string fn = e["fn"];
            bool local = fn.rfind("Local", 0) == 0;
            if ((fn == "GlobalAlloc" || fn == "LocalAlloc") && e["result"] != 0)
                live[{local, e["result"].get<uint64_t>()}] = fn + " of " + std::to_string(e["size"].get<uint64_t>());
            if ((fn == "GlobalFree" || fn == "LocalFree") && e.contains("h")) live.erase({local, e["h"].get<uint64_t>()});
        }
        std::vector<std::string> out;
        for (const auto& [key, what] : live) out.push_back(what);
        return out;
    }

    // The "decoded" field of each GetFrame event.
    std::vector<bool> Decodes() const
    {
        std::vector<bool> out;
        for (const auto& e : m_events)
            if (e["ch"] == "film" && e["fn"] == "GetFrame") out.push_back(e["decoded"].get<bool>());
        return out;
    }

private:
    std::vector<std::string> m_lines;
    std::vector<nlohmann::json> m_events;
};

// Loads a film image from guarded memory.
inline BOOL LoadImage(CFilm& film, const std::vector<uint8_t>& image, FilmFault* fault = nullptr)
{
    GuardedBytes bytes(image);
    return film.LoadFromMemory(bytes.data(), bytes.size(), fault);
}

// Pixel (x, y), y from the top, of a bitmap made by CDib::Create.
inline int PixelAt(const CDib& dib, int x, int y)
{
    int depth = dib.m_pInfo->biBitCount;
    int stride = ((depth * dib.m_pInfo->biWidth + 31) & ~31) / 8;
    const BYTE* row = dib.m_pBits + static_cast<ptrdiff_t>(dib.m_pInfo->biHeight - 1 - y) * stride;
    int bit = x * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
}

// Pixels of a whole frame, top row first, one per pixel.
inline std::vector<uint8_t> Pixels(const CDib& dib)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < dib.m_pInfo->biHeight; y++)
        for (int x = 0; x < dib.m_pInfo->biWidth; x++) out.push_back(static_cast<uint8_t>(PixelAt(dib, x, y)));
    return out;
}

inline std::vector<uint8_t> RandomPixels(std::mt19937& rng, size_t count, int depth)
{
    std::uniform_int_distribution<int> d(0, (1 << depth) - 1);
    std::vector<uint8_t> out(count);
    for (auto& p : out) p = static_cast<uint8_t>(d(rng));
    return out;
}

inline std::vector<film_writer::FilmColor> GreyColors(int count)
{
    std::vector<film_writer::FilmColor> out;
    for (int i = 0; i < count; i++) {
        auto v = static_cast<uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
        out.push_back({v, static_cast<uint8_t>(v ^ 0x5A), static_cast<uint8_t>(255 - v)});
    }
    return out;
}

// A film of the given depth and pixel size with frames of random pixels and
// a full colour list.
inline film_writer::FilmDesc RandomFilm(int depth, int cx, int cy, int frames, unsigned seed,
                                        std::vector<std::vector<uint8_t>>* pixels = nullptr)
{
    std::mt19937 rng(seed);
    film_writer::FilmDesc d = film_writer::MakeFilmDesc(depth, cx, cy);
    d.colors = GreyColors(1 << depth);
    for (int f = 0; f < frames; f++) {
        auto p = RandomPixels(rng, static_cast<size_t>(cx) * cy, depth);
        d.frames.push_back(film_writer::PackPixels(p, cx, cy, depth));
        if (pixels) pixels->push_back(p);
    }
    return d;
}

}  // namespace film_test
