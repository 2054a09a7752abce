// The film tool's progress: quiet for quick work; a line every few seconds
// where standard error is not a terminal, a bar redrawn in place where it
// is. The clock is the test's own.
#include "tools/kfm/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;

class KfmProgress : public ::testing::Test {
protected:
    void SetUp() override { m_out = open_memstream(&m_text, &m_size); }
    void TearDown() override
    {
        if (m_out) std::fclose(m_out);
        std::free(m_text);
    }

    // What was written so far.
    std::string Written()
    {
        std::fflush(m_out);
        return std::string(m_text, m_size);
    }

    kfm::Progress::Clock Clock()
    {
        return [this] { return std::chrono::steady_clock::time_point(m_now); };
    }

    std::chrono::steady_clock::duration m_now{};
    std::FILE* m_out = nullptr;
    char* m_text = nullptr;
    size_t m_size = 0;
};

TEST_F(KfmProgress, WithoutATerminalALineEveryThreeSecondsOfAStage)
{
    kfm::Progress p(m_out, false, Clock());
    // A stage that ends within the first three seconds says nothing.
    p.Start("reading the frames", 10);
    for (int i = 1; i <= 10; i++) {
        m_now += 250ms;
        p.Step(i);
    }
    p.Finish();
    EXPECT_EQ(Written(), "");

    // A long one: a line at 3 s, none until 6 s, one at 6 s, and so on;
    // each stage counts from its own start.
    p.Start("writing the film", 783);
    struct Row {
        std::chrono::milliseconds at;
        size_t done;
        std::string adds;
    } rows[] = {
        {1000ms, 100, ""},
        {2999ms, 200, ""},
        {3000ms, 250, "kfm: writing the film: 250 of 783 (31 %)\n"},
        {5999ms, 500, ""},
        {6100ms, 510, "kfm: writing the film: 510 of 783 (65 %)\n"},
        {6200ms, 520, ""},
        {20000ms, 783, "kfm: writing the film: 783 of 783 (100 %)\n"},
    };
    std::string expected;
    auto start = m_now;
    for (const Row& r : rows) {
        m_now = start + r.at;
        p.Step(r.done);
        expected += r.adds;
        EXPECT_EQ(Written(), expected) << r.at.count() << " ms";
    }
    p.Finish();
    EXPECT_EQ(Written(), expected) << "no bar to clear";
}

TEST_F(KfmProgress, OnATerminalABarAfterAMomentClearedAtTheEnd)
{
    kfm::Progress p(m_out, true, Clock());
    p.Start("reading the frames", 4);
    m_now += 100ms;
    p.Step(1);
    EXPECT_EQ(Written(), "") << "too soon";
    m_now += 300ms;
    p.Step(2);
    std::string half = "\rreading the frames [" + std::string(20, '#') + std::string(20, ' ') + "] 2/4";
    EXPECT_EQ(Written(), half);
    p.Step(2);
    EXPECT_EQ(Written(), half) << "the same bar is not drawn again";
    p.Finish();
    EXPECT_EQ(Written(), half + "\r\033[K");
}

}  // namespace
