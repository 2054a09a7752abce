// Progress.
#include "tools/kfm/progress.h"

#include <cstdio>
#include <unistd.h>

namespace kfm {

namespace {

constexpr int kBarWidth = 40;
constexpr auto kQuietFor = std::chrono::milliseconds(300);

}  // namespace

Progress::Progress() : m_enabled(isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { Finish(); }

void Progress::Start(const std::string& label, size_t total)
{
    Finish();
    m_label = label;
    m_total = total;
    m_drawn = -1;
    m_start = std::chrono::steady_clock::now();
}

void Progress::Step(size_t done)
{
    if (!m_enabled || m_total == 0) return;
    if (!m_shown && std::chrono::steady_clock::now() - m_start < kQuietFor) return;
    int filled = static_cast<int>(done * kBarWidth / m_total);
    if (filled == m_drawn) return;
    m_drawn = filled;
    m_shown = true;
    std::fprintf(stderr, "\r%s [%.*s%*s] %zu/%zu", m_label.c_str(), filled,
                 "########################################", kBarWidth - filled, "", done, m_total);
    std::fflush(stderr);
}

void Progress::Finish()
{
    if (m_shown) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
    m_shown = false;
}

}  // namespace kfm
