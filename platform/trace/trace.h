// The call trace: one JSON object per line, per channel.
//
// VISTRANE_TRACE=ch1,ch2 (or "all") turns channels on; VISTRANE_TRACE_FILE
// names the output (standard error by default). Every event carries "ch",
// "fn" and "t" (the layer's clock in milliseconds), then its own fields in
// the order they were added. A channel that is off costs one test of a bit.
//
//   VTRACE(trace::Profile, "GetPrivateProfileInt").Str("section", s).Int("value", v);
//
// The event is written when the statement ends.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace trace {

enum Channel : uint32_t {
    Profile = 1u << 0,
    File = 1u << 1,
    Mem = 1u << 2,
    Msg = 1u << 3,
    Timer = 1u << 4,
    Gdi = 1u << 5,
    Cursor = 1u << 6,
    Window = 1u << 7,
    Film = 1u << 8,
    Motion = 1u << 9,
    Dialog = 1u << 10,
    All = 0xFFFFFFFFu,
};

// The channels now on. Read once from the environment before main runs.
extern uint32_t g_mask;

inline bool On(Channel ch) { return (g_mask & ch) != 0; }

// Channel names, comma separated ("profile,mem", "all") to a mask. Unknown
// names are ignored.
uint32_t ParseChannels(std::string_view list);

// Programmatic control, for tests and tools: the channels, and where each
// finished line goes (an empty function restores the file or stderr).
void SetChannels(uint32_t mask);
void SetSink(std::function<void(const std::string& line)> sink);
// Writes to a file from now on (NULL or "" for standard error). False when
// the file cannot be opened: the trace then goes to standard error.
bool SetFile(const char* path);

// The clock stamped into "t". The layer sets it to its own clock (the
// headless backend's is virtual); the default counts from the first event.
void SetClock(uint32_t (*clock)());
uint32_t Now();

// Appends a JSON string literal, with the quotes, to out.
void AppendJsonString(std::string& out, std::string_view s);
// Appends a double so that it reads back as the same value.
void AppendJsonDouble(std::string& out, double v);

class Event {
public:
    Event(Channel ch, const char* fn);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& Str(const char* key, std::string_view value);
    Event& Str(const char* key, const char* value);  // NULL is written as null
    Event& Int(const char* key, long long value);
    Event& UInt(const char* key, unsigned long long value);
    Event& Dbl(const char* key, double value);
    Event& Bool(const char* key, bool value);
    Event& Null(const char* key);
    Event& Ints(const char* key, std::initializer_list<long long> values);
    // A value that is already JSON text.
    Event& Raw(const char* key, std::string_view json);

private:
    void Key(const char* key);
    std::string m_line;
};

}  // namespace trace

// VTRACE(channel, "Fn").Field(...)...; builds nothing while the channel is off.
#define VTRACE(ch, fn)         \
    if (!::trace::On(ch)) { \
    } else                     \
        ::trace::Event((ch), (fn))
