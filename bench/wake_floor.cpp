// What one wake-up costs on this machine, for idle_cpu.sh to set beside
// the saver's tick: a process that does nothing but sleep in poll() for
// PERIOD_MS at a time, as the saver's loop sleeps between its ticks, for
// ever (or COUNT times). Its CPU time per wake-up (the scheduler's count) is
// the least that any tick at that period can cost here.
//   bench_wake_floor PERIOD_MS [COUNT]
#include <poll.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PERIOD_MS [COUNT]\n", argv[0]);
        return 2;
    }
    const int period = std::atoi(argv[1]);
    const long count = argc > 2 ? std::atol(argv[2]) : -1;
    for (long i = 0; count < 0 || i < count; i++) poll(nullptr, 0, period);
    return 0;
}
