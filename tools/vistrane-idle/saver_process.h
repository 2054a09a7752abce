// The saver that vistrane-idle starts: one at a time, in a process of its
// own, with the watcher's signal mask and handlers undone.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace idle {

// Whether the command's program can be run (found on PATH when it has no
// slash); the reason when not.
bool CanRun(const std::string& program, std::string* why);

class SaverProcess {
public:
    // Starts the command; false (why in *why) when it cannot be started.
    bool Start(const std::vector<std::string>& command, std::string* why);
    bool Running() const { return pid_ > 0; }
    // Reaps the saver if it has ended; true then, with what it ended with
    // in *how ("" for status 0).
    bool Reap(std::string* how);
    // SIGTERM, then SIGKILL after a grace time; waits for its end.
    void Stop();

private:
    pid_t pid_ = -1;
};

}  // namespace idle
