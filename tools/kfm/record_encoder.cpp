// RecordEncoder.
#include "tools/kfm/record_encoder.h"

#include "film/film_writer.h"

#include <algorithm>

namespace kfm {

namespace {

// Encodes frames on worker threads and writes the records in the order the frames were added. Add
// numbers and queues a frame, Work turns it into a record filed under that number, and WriteReady,
// on the thread calling Add or Finish, passes on the unbroken run starting at m_written. The mutex
// guards the queue, the records and the stop flag; the counters and m_failed stay with the calling
// thread and need no lock.
constexpr unsigned kMostThreads = 8;
constexpr size_t kMostBytesInFlight = 64u << 20;

}  // namespace

RecordEncoder::RecordEncoder(size_t frameBytes, std::function<bool(const std::vector<uint8_t>&)> write)
    : m_write(std::move(write))
{
    // One thread reads the frames; the others encode them.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    unsigned threads = std::clamp(cores - 1, 1u, kMostThreads);
    size_t fit = kMostBytesInFlight / std::max<size_t>(frameBytes, 1);
    // With 8 threads and frames of 1 MiB, 64 would fit but the bound is 32; very large frames
    // still get 2.
    m_mostInFlight = std::clamp<size_t>(fit, 2, 4 * threads);
    for (unsigned t = 0; t < threads; t++) m_threads.emplace_back([this] { Work(); });
}

RecordEncoder::~RecordEncoder()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, or a worker about to sleep could miss the wake-up and the join would
        // hang.
        m_stopping = true;
    }
    m_workToDo.notify_all();
    for (auto& t : m_threads) t.join();
}

void RecordEncoder::Work()
{
    for (;;) {
        std::pair<size_t, Frame> frame;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_workToDo.wait(lock, [this] { return m_stopping || !m_frames.empty(); });
            // Stopping drops frames still queued; only Finish waits for them.
            if (m_stopping) return;
            frame = std::move(m_frames.front());
            m_frames.pop_front();
        }
        // Encoded outside the lock so that the workers run in parallel.
        std::vector<uint8_t> record = film_writer::FrameRecord(frame.second());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_records.emplace(frame.first, std::move(record));
        }
        m_recordDone.notify_one();
    }
}

bool RecordEncoder::WriteReady(bool wait)
{
    std::vector<std::vector<uint8_t>> ready;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (wait) m_recordDone.wait(lock, [this] { return m_records.count(m_written) > 0; });
        // m_written stays put during this loop: if it is 5 and records 5, 6 and 8 are in, 5 and 6
        // are taken and 8 waits for 7.
        for (auto it = m_records.find(m_written); it != m_records.end() && it->first == m_written + ready.size();
             it = m_records.erase(it))
            ready.push_back(std::move(it->second));
    }
    for (const auto& record : ready) {
        if (!m_failed && !m_write(record)) m_failed = true;
        m_written++;
    }
    return !m_failed;
}

bool RecordEncoder::Add(Frame frame)
{
    if (m_failed) return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.emplace_back(m_added++, std::move(frame));
    }
    m_workToDo.notify_one();
    if (!WriteReady(false)) return false;
    while (m_added - m_written > m_mostInFlight)
        if (!WriteReady(true)) return false;
    return true;
}

bool RecordEncoder::Finish()
{
    while (m_written < m_added)
        if (!WriteReady(true)) return false;
    return !m_failed;
}

}  // namespace kfm
