// The saver's process (saver_process.h).
#include "tools/vistrane-idle/saver_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Checks that a program can be run, starts it as a child, and collects or ends it. SaverProcess
// keeps one pid: Start sets it, and Reap and Stop return it to -1 once the child has been waited
// for. Start overwrites the pid without looking, so it is to be called only when Running() is
// false.
extern char** environ;

namespace idle {

namespace {

constexpr int kStopGraceMs = 5000;
constexpr int kStopStepMs = 10;

bool Executable(const std::string& path)
{
    // A directory can pass the X_OK test too, so the path must also be a regular file.
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool CanRun(const std::string& program, std::string* why)
{
    if (program.find('/') != std::string::npos) {
        if (Executable(program)) return true;
        *why = program + ": " + (access(program.c_str(), F_OK) == 0 ? "not an executable program" : "no such program");
        return false;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The bound is <= so that an empty last entry counts: "/usr/bin:" has 9 characters, the second
    // round starts at 9, and the empty entry is searched as the current directory.
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (Executable((dir.empty() ? "." : dir) + "/" + program)) return true;
        start = end + 1;
    }
    *why = program + ": no such program on PATH";
    return false;
}

bool SaverProcess::Start(const std::vector<std::string>& command, std::string* why)
{
    std::vector<char*> argv;
    // argv points into the strings of command, which must live until posix_spawnp returns. The
    // cast only suits its signature; the words are not changed.
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The saver gets an empty signal mask and the default handlers back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A blocked signal stays blocked across exec. With the watcher's mask kept, the SIGTERM from
    // Stop would stay pending and the saver would run on until SIGKILL.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // The error number is the return value, not errno, hence strerror(r) below.
    int r = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (r != 0) {
        *why = command[0] + ": " + std::strerror(r);
        return false;
    }
    pid_ = pid;
    return true;
}

bool SaverProcess::Reap(std::string* how)
{
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    // Zero means that the child still runs. Any other result, an error included, ends the watch on
    // this pid, because the system may reuse the number after the wait.
    if (r == 0) return false;
    pid_ = -1;
    how->clear();
    // When waitpid fails, the status is unknown; the saver counts as ended, with *how empty.
    if (r < 0) return true;
    if (WIFSIGNALED(status))
        *how = std::string("was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        *how = "ended with status " + std::to_string(WEXITSTATUS(status));
    return true;
}

void SaverProcess::Stop()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    std::string how;
    // Up to 5000 / 10 = 500 looks, the first right after SIGTERM, so a saver that ends quickly
    // costs a few steps and not the whole grace time.
    for (int waited = 0; waited < kStopGraceMs; waited += kStopStepMs) {
        if (Reap(&how)) return;
        timespec step{0, kStopStepMs * 1'000'000L};
        nanosleep(&step, nullptr);
    }
    // SIGKILL cannot be caught or ignored, so the wait that follows may block; it also leaves no
    // zombie behind.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace idle
