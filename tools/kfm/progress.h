// Progress on standard error, for work that takes a while, shown only once
// a stage has run for a moment so that quick work stays quiet: on a
// terminal a bar redrawn in place, elsewhere (a log, a pipe) a line every
// few seconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace kfm {

class Progress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    Progress();  // standard error, a bar when it is a terminal
    Progress(std::FILE* out, bool terminal, Clock clock);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A new stage of total steps, such as "reading the frames".
    void Start(const std::string& label, size_t total);
    // done of the stage's steps are finished.
    void Step(size_t done);
    // Clears the bar.
    void Finish();

    static constexpr std::chrono::milliseconds kBarAfter{300};
    static constexpr std::chrono::seconds kLineEvery{3};  // and the first after as long

private:
    std::FILE* m_out;
    bool m_terminal;
    Clock m_clock;
    bool m_shown = false;  // the bar is on the screen
    std::string m_label;
    size_t m_total = 0;
    int m_drawn = -1;  // the last width of the bar drawn
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastLine;
};

}  // namespace kfm
