// zavrek-bench-screen-sampler PID [--region X,Y,W,H] [--grid COLUMNS,ROWS] [--interval-ms MS]
//
// Watches what the X server shows of a program's window, for the benchmarks:
// finds the visible top-level window of process PID (its _NET_WM_PID), then
// reads a grid of its pixels (over the whole window, or over a region in
// window coordinates) again and again, and prints one line each time they
// differ from the last reading:
//
//   window ID WIDTH HEIGHT AT      once, when the window is first seen
//   pixels AT RRGGBB RRGGBB ...    the grid, row by row
//
// AT is the wall-clock time in milliseconds (CLOCK_REALTIME, fractions kept),
// as JavaScript's Date.now() counts. Reads single rows of pixels of the
// screen where the window lies, and only once the window has been drawn to
// (the X server's DAMAGE extension tells), so that the watching itself takes
// little of the machine being measured: reading every 2 ms took a sixth of a
// core here, and the X server as much again to answer, on the very core a
// busy machine leaves the program. Without the extension, reads every
// --interval-ms. Ends when the window goes away, on SIGTERM, or at the end of
// its standard input.
//
// A line "key KEYSYM" on standard input (an X key name: "1", "BackSpace")
// presses and releases that key through the XTEST extension, to whichever
// window has the focus, and prints
//
//   key AT                         when the key has reached the X server
//
// so that a benchmark times from the very moment of the key.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

bool x_failed = false;

int note_x_error(Display*, XErrorEvent*) {
    x_failed = true;
    return 0;
}

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long window_pid(Display* display, Window window, Atom pid_atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 1) {
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return pid;
}

// The program's visible top-level window, big enough to be its main one.
Window find_window(Display* display, long pid, int& width, int& height) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count) ==
        0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes{};
        x_failed = false;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || x_failed) {
            continue;
        }
        if (attributes.map_state == IsViewable && attributes.width >= 200 &&
            attributes.height >= 200 && window_pid(display, children[i], pid_atom) == pid) {
            found = children[i];
            width = attributes.width;
            height = attributes.height;
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool parse_list(const char* text, std::vector<int>& out, std::size_t count) {
    out.clear();
    const char* at = text;
    while (out.size() < count) {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (end == at) {
            return false;
        }
        out.push_back(static_cast<int>(value));
        if (*end == '\0') {
            break;
        }
        if (*end != ',') {
            return false;
        }
        at = end + 1;
    }
    return out.size() == count;
}

void press_key(Display* display, const char* name) {
    const KeySym keysym = XStringToKeysym(name);
    const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (code == 0) {
        std::printf("error unknown key %s\n", name);
        return;
    }
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    std::printf("key %.1f\n", now_ms());
}

// Runs the commands waiting on standard input. False once the input has ended.
bool run_commands(Display* display) {
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer - 1);
    if (got <= 0) {
        return false;
    }
    buffer[got] = '\0';
    for (char* line = std::strtok(buffer, "\n"); line != nullptr;
         line = std::strtok(nullptr, "\n")) {
        if (std::strncmp(line, "key ", 4) == 0) {
            press_key(display, line + 4);
        }
    }
    return true;
}

// What the X server reports of drawing on the window, when it can.
struct DamageWatch {
    Display* display = nullptr;
    Damage damage = 0;
    int event_base = 0;

    DamageWatch(Display* on, Window window) : display(on) {
        int error_base = 0;
        if (XDamageQueryExtension(display, &event_base, &error_base)) {
            damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        }
    }
    ~DamageWatch() {
        if (damage != 0) {
            XDamageDestroy(display, damage);
        }
    }
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // Takes the X server's events; true if the window was drawn to since
    // the last call.
    bool drawn() {
        bool any = false;
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            any = any || event.type == event_base + XDamageNotify;
        }
        if (any) {
            XDamageSubtract(display, damage, None, None);
            XFlush(display);
        }
        return any;
    }
};

// Waits until the window is drawn to (or, without the extension, for
// `interval_ms`), running the commands that come meanwhile. False once the
// input has ended. Wakes at least every second, so that a window gone is
// noticed.
bool wait_for_drawing(Display* display, DamageWatch& watch, int interval_ms) {
    for (;;) {
        if (watch.damage != 0 && watch.drawn()) {
            return true;
        }
        pollfd fds[2] = {{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0},
                         {.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0}};
        const int timeout = watch.damage != 0 ? 1000 : interval_ms;
        const int ready = poll(fds, watch.damage != 0 ? 2 : 1, timeout);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0 && !run_commands(display)) {
            return false;
        }
        if (ready == 0) {
            return true;
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PID [--region X,Y,W,H] [--grid C,R] [--interval-ms MS]\n",
                     argv[0]);
        return 1;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    std::vector<int> region;
    std::vector<int> grid{48, 30};
    int interval_ms = 4;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const bool ok = (option == "--region" && parse_list(argv[i + 1], region, 4)) ||
                        (option == "--grid" && parse_list(argv[i + 1], grid, 2)) ||
                        (option == "--interval-ms" && (interval_ms = std::atoi(argv[i + 1])) >= 0);
        if (!ok) {
            std::fprintf(stderr, "bad option %s %s\n", argv[i], argv[i + 1]);
            return 1;
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(note_x_error);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    int width = 0;
    int height = 0;
    Window window = 0;
    while ((window = find_window(display, pid, width, height)) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms + 1));
    }
    std::printf("window %lu %d %d %.1f\n", window, width, height, now_ms());
    if (region.empty()) {
        region = {0, 0, width, height};
    }
    // Read from the root window, which holds what the screen shows: a window
    // drawn with GL may read back black from its own pixels.
    int origin_x = 0;
    int origin_y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &origin_x, &origin_y,
                          &child);
    const int columns = std::max(1, grid[0]);
    const int rows = std::max(1, grid[1]);
    DamageWatch watch(display, window);
    std::string last;
    std::string line;
    for (;;) {
        const double at = now_ms();
        line.clear();
        for (int r = 0; r < rows; ++r) {
            const int y = region[1] + (region[3] * (2 * r + 1)) / (2 * rows);
            x_failed = false;
            XWindowAttributes attributes{};
            const bool mapped = XGetWindowAttributes(display, window, &attributes) != 0 &&
                                !x_failed && attributes.map_state == IsViewable;
            XImage* image =
                mapped ? XGetImage(display, DefaultRootWindow(display), origin_x + region[0],
                                   origin_y + y, region[2], 1, AllPlanes, ZPixmap)
                       : nullptr;
            XSync(display, False);
            if (image == nullptr || x_failed) {
                if (image != nullptr) {
                    XDestroyImage(image);
                }
                return 0; // the window has gone
            }
            for (int c = 0; c < columns; ++c) {
                const int x = (region[2] * (2 * c + 1)) / (2 * columns);
                char hex[8];
                std::snprintf(hex, sizeof hex, " %06lx", XGetPixel(image, x, 0) & 0xffffffUL);
                line += hex;
            }
            XDestroyImage(image);
        }
        if (line != last) {
            std::printf("pixels %.1f%s\n", at, line.c_str());
            last = line;
        }
        if (!wait_for_drawing(display, watch, interval_ms)) {
            return 0;
        }
    }
}
