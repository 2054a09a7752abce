/*
 * Builds trace events as single-line JSON objects and writes each one to a sink, a file or
 * standard error. An Event opens its object in the constructor, its field methods append to the
 * same string, and the destructor closes the object and sends it out. The destination is shared
 * state behind a mutex, while the channel mask and the clock pointer are plain globals without a
 * lock. The mask gets its first value from the environment during static initialization, which can
 * also open the output file.
 */
#include "platform/trace/trace.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace trace {

namespace {

struct ChannelName {
    const char* name;
    uint32_t bit;
};

constexpr ChannelName kChannels[] = {
    {"profile", Profile}, {"file", File},     {"mem", Mem},       {"msg", Msg},
    {"timer", Timer},     {"gdi", Gdi},       {"cursor", Cursor}, {"window", Window},
    {"film", Film},       {"motion", Motion}, {"dialog", Dialog}, {"all", All},
};

// Matches the whole value, not single bits, so a combination such as Profile | File (3) gives "?".
const char* ChannelLabel(Channel ch)
{
    for (const auto& c : kChannels)
        if (c.bit == ch) return c.name;
    return "?";
}

struct Output {
    std::mutex lock;
    FILE* file = nullptr;  // nullptr: stderr
    bool owned = false;
    std::function<void(const std::string&)> sink;

    void Close()
    {
        if (owned && file) fclose(file);
        file = nullptr;
        owned = false;
    }
    ~Output() { Close(); }
};

// A function-local static, because SetFile can run while g_mask is being initialized and needs the
// mutex and file built by then.
Output& Out()
{
    static Output out;
    return out;
}

// Milliseconds since the first call, which itself fixes the start; the 32-bit result wraps after
// about 49.7 days.
uint32_t DefaultClock()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

uint32_t (*g_clock)() = DefaultClock;

// The file is opened, and so truncated, only when a channel list is given.
uint32_t MaskFromEnvironment()
{
    const char* list = std::getenv("VISTRANE_TRACE");
    if (!list || !*list) return 0;
    const char* file = std::getenv("VISTRANE_TRACE_FILE");
    if (file && *file) SetFile(file);
    return ParseChannels(list);
}

}  // namespace

uint32_t g_mask = MaskFromEnvironment();

// For " mem , gdi" the blanks are trimmed and the result is 4 | 32 = 36. Names must match in case.
uint32_t ParseChannels(std::string_view list)
{
    uint32_t mask = 0;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        for (const auto& c : kChannels)
            if (name == c.name) mask |= c.bit;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return mask;
}

void SetChannels(uint32_t mask) { g_mask = mask; }

void SetSink(std::function<void(const std::string& line)> sink)
{
    Output& out = Out();
    std::lock_guard<std::mutex> guard(out.lock);
    out.sink = std::move(sink);
}

bool SetFile(const char* path)
{
    Output& out = Out();
    std::lock_guard<std::mutex> guard(out.lock);
    // The old file is closed before the new one is tried, so a failed open leaves standard error
    // as the output.
    out.Close();
    if (!path || !*path) return true;
    out.file = fopen(path, "w");
    out.owned = out.file != nullptr;
    return out.owned;
}

void SetClock(uint32_t (*clock)()) { g_clock = clock ? clock : DefaultClock; }

uint32_t Now() { return g_clock(); }

void AppendJsonString(std::string& out, std::string_view s)
{
    out += '"';
    // Unsigned, so that bytes from 0x80 up aren't negative and taken for control characters; they
    // pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char esc[8];
                snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void AppendJsonDouble(std::string& out, double v)
{
    // JSON has no number for infinity or NaN.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char text[40];
    snprintf(text, sizeof text, "%.17g", v);
    out += text;
}

Event::Event(Channel ch, const char* fn)
{
    m_line.reserve(160);
    m_line += "{\"ch\":";
    AppendJsonString(m_line, ChannelLabel(ch));
    m_line += ",\"fn\":";
    AppendJsonString(m_line, fn);
    m_line += ",\"t\":";
    m_line += std::to_string(Now());
}

Event::~Event()
{
    m_line += '}';
    Output& out = Out();
    std::lock_guard<std::mutex> guard(out.lock);
    // The sink runs with the lock held and gets the line without a newline. It must not emit an
    // event or call SetSink or SetFile, since the mutex is not recursive.
    if (out.sink) {
        out.sink(m_line);
        return;
    }
    FILE* f = out.file ? out.file : stderr;
    m_line += '\n';
    fwrite(m_line.data(), 1, m_line.size(), f);
    fflush(f);
}

// The leading comma is always right because the constructor has already written "ch", "fn" and
// "t".
void Event::Key(const char* key)
{
    m_line += ',';
    AppendJsonString(m_line, key);
    m_line += ':';
}

Event& Event::Str(const char* key, std::string_view value)
{
    Key(key);
    AppendJsonString(m_line, value);
    return *this;
}

Event& Event::Str(const char* key, const char* value)
{
    // A string_view must not be built from a null pointer.
    if (!value) return Null(key);
    return Str(key, std::string_view(value));
}

Event& Event::Int(const char* key, long long value)
{
    Key(key);
    m_line += std::to_string(value);
    return *this;
}

Event& Event::UInt(const char* key, unsigned long long value)
{
    Key(key);
    m_line += std::to_string(value);
    return *this;
}

Event& Event::Dbl(const char* key, double value)
{
    Key(key);
    AppendJsonDouble(m_line, value);
    return *this;
}

Event& Event::Bool(const char* key, bool value)
{
    Key(key);
    m_line += value ? "true" : "false";
    return *this;
}

Event& Event::Null(const char* key)
{
    Key(key);
    m_line += "null";
    return *this;
}

Event& Event::Ints(const char* key, std::initializer_list<long long> values)
{
    Key(key);
    m_line += '[';
    bool first = true;
    for (long long v : values) {
        if (!first) m_line += ',';
        first = false;
        m_line += std::to_string(v);
    }
    m_line += ']';
    return *this;
}

// The text goes in unescaped and unchecked, so it must be one complete JSON value without line
// breaks.
Event& Event::Raw(const char* key, std::string_view json)
{
    Key(key);
    m_line += json;
    return *this;
}

}  // namespace trace
