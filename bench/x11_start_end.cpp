// bench_x11_start_end: how soon the saver covers every monitor of an X
// screen and how soon the desktop shows again after the input that ends it.
//
//   bench_x11_start_end RUNS SAVER ARGS...
//
// On the X display of the environment, with a red root window: each run
// starts SAVER ARGS (as vistrane /s), times the first picture (every
// monitor black at its corners: the covers shown and the program's first
// present; the program's window shows the root until it is drawn), waits a
// moment, sends a key through XTest and times the desktop's return (every
// corner red again), then the process's end. Prints each run and the
// medians, in milliseconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned long kRed = 0xFF0000;
constexpr double kTimeoutMs = 10000;
constexpr auto kSettle = std::chrono::milliseconds(400);

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Point {
    int x, y;
};

// Two corners of each monitor, a pixel inside.
std::vector<Point> Corners(Display* d)
{
    std::vector<Point> points;
    int n = 0;
    XRRMonitorInfo* m = XRRGetMonitors(d, DefaultRootWindow(d), True, &n);
    for (int i = 0; m && i < n; i++) {
        points.push_back({m[i].x + 1, m[i].y + 1});
        points.push_back({m[i].x + m[i].width - 2, m[i].y + m[i].height - 2});
    }
    if (m) XRRFreeMonitors(m);
    return points;
}

unsigned long PixelAt(Display* d, const Point& p)
{
    XImage* image = XGetImage(d, DefaultRootWindow(d), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0UL;
    unsigned long v = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return v;
}

bool All(Display* d, const std::vector<Point>& points, unsigned long value)
{
    return std::all_of(points.begin(), points.end(), [&](const Point& p) { return PixelAt(d, p) == value; });
}

// Polls until every point shows the value; the milliseconds since start, or
// -1 on a timeout.
double Until(Display* d, const std::vector<Point>& points, unsigned long value, Clock::time_point start)
{
    while (!All(d, points, value)) {
        if (MsSince(start) > kTimeoutMs) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return MsSince(start);
}

double Median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS SAVER ARGS...\n", argv[0]);
        return 2;
    }
    int runs = std::max(std::atoi(argv[1]), 1);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: no X display\n", argv[0]);
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "%s: the X server has no XTest\n", argv[0]);
        return 1;
    }
    Window root = DefaultRootWindow(d);
    XSetWindowBackground(d, root, kRed);
    XClearWindow(d, root);
    XSync(d, False);
    std::vector<Point> points = Corners(d);
    KeyCode key = XKeysymToKeycode(d, XK_a);
    std::printf("%zu monitors\n", points.size() / 2);

    std::vector<double> firsts, backs, ends;
    for (int run = 1; run <= runs; run++) {
        if (!All(d, points, kRed)) {
            std::fprintf(stderr, "%s: the screen is not the bare desktop before run %d\n", argv[0], run);
            return 1;
        }
        Clock::time_point start = Clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        double first = Until(d, points, 0, start);
        if (first < 0) {
            std::fprintf(stderr, "%s: no first picture within %.0f ms\n", argv[0], kTimeoutMs);
            kill(pid, SIGKILL);
            return 1;
        }
        std::this_thread::sleep_for(kSettle);
        Clock::time_point input = Clock::now();
        XTestFakeKeyEvent(d, key, True, CurrentTime);
        XTestFakeKeyEvent(d, key, False, CurrentTime);
        XFlush(d);
        double back = Until(d, points, kRed, input);
        int status = 0;
        waitpid(pid, &status, 0);
        double end = MsSince(input);
        if (back < 0) {
            std::fprintf(stderr, "%s: the desktop did not come back within %.0f ms\n", argv[0], kTimeoutMs);
            return 1;
        }
        std::printf("run %d: first picture %.1f ms, desktop back %.1f ms after the key, process ended %.1f ms after it (status %d)\n",
                    run, first, back, end, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        std::fflush(stdout);
        firsts.push_back(first);
        backs.push_back(back);
        ends.push_back(end);
    }
    std::printf("median: first picture %.1f ms, desktop back %.1f ms, ended %.1f ms\n", Median(firsts), Median(backs), Median(ends));
    XCloseDisplay(d);
    return 0;
}
