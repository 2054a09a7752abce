// Frame records made on threads of their own while the next frames are
// read, and handed back in the frames' order: packing and encoding the
// frames is most of the work of making a film.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kfm {

class RecordEncoder {
public:
    // write takes each record in turn and gives false to stop. Frames of
    // frameBytes are held, queued or encoded but not yet written, up to a
    // bound, so that a long film is never held whole.
    RecordEncoder(size_t frameBytes, std::function<bool(const std::vector<uint8_t>&)> write);
    ~RecordEncoder();
    RecordEncoder(const RecordEncoder&) = delete;
    RecordEncoder& operator=(const RecordEncoder&) = delete;

    // A frame to encode, as what makes its packed bytes (on the encoding
    // thread); waits while the bound is reached. False once a write has
    // failed.
    using Frame = std::function<std::vector<uint8_t>()>;
    bool Add(Frame frame);

    // Waits for every frame's record to be written. False when a write
    // failed.
    bool Finish();

    size_t Written() const { return m_written; }

private:
    void Work();
    // Writes the records that are ready in order, after waiting for the
    // next one when asked to.
    bool WriteReady(bool wait);

    std::function<bool(const std::vector<uint8_t>&)> m_write;
    size_t m_mostInFlight = 2;
    size_t m_added = 0;    // frames given, and so the number of the next
    size_t m_written = 0;  // records written, and so the next to write
    bool m_failed = false;

    std::mutex m_mutex;
    std::condition_variable m_workToDo;
    std::condition_variable m_recordDone;
    std::deque<std::pair<size_t, Frame>> m_frames;  // queued, with their numbers
    std::map<size_t, std::vector<uint8_t>> m_records;              // encoded, not yet written
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace kfm
