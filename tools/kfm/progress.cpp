// Progress.
#include "tools/kfm/progress.h"

#include <unistd.h>

namespace kfm {

namespace {

// Shows how far a stage has got, either as a bar redrawn in place or as plain lines at intervals.
// Start sets the total and the clock times that Step measures against, so it comes first: with a
// total of 0, Step prints nothing. Start and the destructor both go through Finish, which wipes a
// bar still showing.
constexpr int kBarWidth = 40;

}  // namespace

Progress::Progress() : Progress(stderr, isatty(STDERR_FILENO) == 1, [] { return std::chrono::steady_clock::now(); }) {}

Progress::Progress(std::FILE* out, bool terminal, Clock clock)
    : m_out(out), m_terminal(terminal), m_clock(std::move(clock))
{
}

Progress::~Progress() { Finish(); }

void Progress::Start(const std::string& label, size_t total)
{
    Finish();
    m_label = label;
    m_total = total;
    // No width equals -1, so even an empty bar counts as a change and is drawn.
    m_drawn = -1;
    m_start = m_lastLine = m_clock();
}

void Progress::Step(size_t done)
{
    if (m_total == 0) return;
    auto now = m_clock();
    if (!m_terminal) {
        if (now - m_lastLine < kLineEvery) return;
        m_lastLine = now;
        std::fprintf(m_out, "kfm: %s: %zu of %zu (%zu %%)\n", m_label.c_str(), done, m_total, done * 100 / m_total);
        std::fflush(m_out);
        return;
    }
    if (!m_shown && now - m_start < kBarAfter) return;
    // Step 50 of 200 fills 10 of 40 places; steps that leave the width unchanged redraw nothing.
    int filled = static_cast<int>(done * kBarWidth / m_total);
    if (filled == m_drawn) return;
    m_drawn = filled;
    m_shown = true;
    std::fprintf(m_out, "\r%s [%.*s%*s] %zu/%zu", m_label.c_str(), filled, "########################################",
                 kBarWidth - filled, "", done, m_total);
    std::fflush(m_out);
}

void Progress::Finish()
{
    if (m_shown) {
        std::fprintf(m_out, "\r\033[K");
        std::fflush(m_out);
    }
    m_shown = false;
}

}  // namespace kfm
