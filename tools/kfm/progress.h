// A progress bar on standard error, for work that takes a while: shown
// only when standard error is a terminal, and only once a stage has run
// for a moment, so that quick work and redirected output stay quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace kfm {

class Progress {
public:
    Progress();  // on when standard error is a terminal
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A new stage of total steps.
    void Start(const std::string& label, size_t total);
    // done of the stage's steps are finished.
    void Step(size_t done);
    // Clears the bar.
    void Finish();

private:
    bool m_enabled;
    bool m_shown = false;
    std::string m_label;
    size_t m_total = 0;
    int m_drawn = -1;  // the last width of the bar drawn
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace kfm
