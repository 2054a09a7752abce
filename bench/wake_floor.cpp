// What one wake-up costs on this machine, for idle_cpu.sh to set beside
// the saver's tick: a process that does nothing but sleep in poll() for
// PERIOD_MS at a time, as the saver's loop sleeps between its ticks, for
// ever (or COUNT times). Its CPU time per wake-up (the scheduler's count) is
// the least that any tick at that period can cost here.
//
// With --write it also writes 40 bytes (one small request) after each
// wake-up to a child process asleep in poll() on the other end of a socket,
// as a tick's present writes to a display server that sleeps between
// frames: the kernel's cost of waking the peer is then the writer's, and
// the difference from the bare wake-up is what no tick that shows its
// picture can avoid. The child's own time is its own process's.
//   bench_wake_floor [--write] PERIOD_MS [COUNT]
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    bool write = argc > 1 && std::strcmp(argv[1], "--write") == 0;
    if (write) argc--, argv++;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--write] PERIOD_MS [COUNT]\n", argv[0]);
        return 2;
    }
    const int period = std::atoi(argv[1]);
    const long count = argc > 2 ? std::atol(argv[2]) : -1;
    int peer[2] = {-1, -1};
    if (write) {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, peer) != 0) return 1;
        pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            close(peer[0]);
            char buffer[4096];
            pollfd p{peer[1], POLLIN, 0};
            // Ends when the writer does (its end closed).
            for (;;) {
                poll(&p, 1, -1);
                if (read(peer[1], buffer, sizeof buffer) <= 0) _exit(0);
            }
        }
        close(peer[1]);
    }
    const char request[40] = {};
    for (long i = 0; count < 0 || i < count; i++) {
        poll(nullptr, 0, period);
        if (write && send(peer[0], request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) return 1;
    }
    return 0;
}
