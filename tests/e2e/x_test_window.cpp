// A window of another program, as an idle daemon or a preview makes one,
// for the end-to-end tests of vistrane-hack:
//
//   x_test_window [--geometry WxH+X+Y] [--colour RRGGBB]
//
// It maps a window of that size, place and background, selects ButtonPress
// and KeyPress on it (holding the button presses, which only one client
// may take), prints its identifier ("0x...") and then answers commands
// given one per line on standard input:
//
//   resize W H   the window takes this size           -> "resized W H"
//   events       the presses that reached the window  -> "buttons N keys M"
//   cursor       whether the cursor shows a picture   -> "cursor shown" or "cursor blank"
//   quit         (or the end of the input) ends it
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

struct Args {
    unsigned width = 400, height = 300;
    int x = 100, y = 100;
    unsigned long colour = 0x2040C0;
};

bool ParseArgs(int argc, char** argv, Args& a)
{
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--geometry" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%ux%u+%d+%d", &a.width, &a.height, &a.x, &a.y) != 4) return false;
        } else if (arg == "--colour" && i + 1 < argc) {
            a.colour = std::strtoul(argv[++i], nullptr, 16);
        } else {
            return false;
        }
    }
    return a.width > 0 && a.height > 0;
}

// A picture with every pixel transparent shows nothing.
bool CursorShows(Display* d)
{
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return true;
    bool shows = false;
    for (size_t i = 0; i < static_cast<size_t>(image->width) * image->height; i++)
        if ((image->pixels[i] >> 24) & 0xFF) shows = true;
    XFree(image);
    return shows;
}

}  // namespace

int main(int argc, char** argv)
{
    Args a;
    if (!ParseArgs(argc, argv, a)) {
        std::fprintf(stderr, "usage: x_test_window [--geometry WxH+X+Y] [--colour RRGGBB]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x_test_window: no display\n");
        return 1;
    }
    XSetWindowAttributes sa{};
    sa.background_pixel = a.colour;
    sa.override_redirect = True;
    Window w = XCreateWindow(d, DefaultRootWindow(d), a.x, a.y, a.width, a.height, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWOverrideRedirect, &sa);
    XSelectInput(d, w, ButtonPressMask | KeyPressMask);
    XMapWindow(d, w);
    XSync(d, False);
    std::printf("0x%lx\n", w);
    std::fflush(stdout);

    int buttons = 0, keys = 0;
    std::string line;
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ButtonPress) buttons++;
            if (e.type == KeyPress) keys++;
        }
        pollfd fds[2] = {{0, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
        if (poll(fds, 2, 1000) < 0) continue;
        if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
        char c;
        ssize_t n = read(0, &c, 1);
        if (n <= 0) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        unsigned w2 = 0, h2 = 0;
        if (std::sscanf(line.c_str(), "resize %u %u", &w2, &h2) == 2 && w2 > 0 && h2 > 0) {
            XResizeWindow(d, w, w2, h2);
            XSync(d, False);
            std::printf("resized %u %u\n", w2, h2);
        } else if (line == "events") {
            XSync(d, False);
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == ButtonPress) buttons++;
                if (e.type == KeyPress) keys++;
            }
            std::printf("buttons %d keys %d\n", buttons, keys);
        } else if (line == "cursor") {
            std::printf("cursor %s\n", CursorShows(d) ? "shown" : "blank");
        } else if (line == "quit") {
            break;
        } else {
            std::printf("unknown command: %s\n", line.c_str());
        }
        std::fflush(stdout);
        line.clear();
    }
    XCloseDisplay(d);
    return 0;
}
