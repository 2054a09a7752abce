// Runs an executable as its own process, for the tests of the tools and
// for the benchmarks: its standard output and error go to files; its exit
// status, its time and its peak memory come back.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace vistrane_test {

struct Spawned {
    int status = -1;  // its exit status; -1 when it did not start or was killed
    double seconds = 0;
    long maxRssKiB = 0;
};

// Runs PROGRAM (looked up in PATH when it has no slash) with ARGS, its
// standard output into OUT and its standard error into ERR, or with
// standard output when ERR is empty; waits for its end.
inline Spawned Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& out,
                     const std::string& err = {})
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    Spawned r;
    pid_t pid;
    auto start = std::chrono::steady_clock::now();
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.maxRssKiB = usage.ru_maxrss;
        }
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

// A whole file as text ("" when it cannot be read).
inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The exit status, or -1 when the process did not start or did not exit.
inline int RunProcess(const std::string& path, const std::vector<std::string>& args, const std::string& outPath,
                      const std::string& errPath)
{
    return Spawn(path, args, outPath, errPath).status;
}

}  // namespace vistrane_test
