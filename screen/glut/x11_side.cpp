#include "screen/glut/x11_side.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <array>
#include <cstdio>

#include "screen/core/keyboard.hpp"
#include "screen/glut/lost_display.hpp"
#include "screen/glut/x11_keys.hpp"

std::atomic<unsigned long> main_window_id{0};

namespace {

// Our connections, so that the error handler knows whose errors to forgive. A few
// slots are plenty: the key watch and one dialog per thread that can show one.
std::array<std::atomic<Display*>, 8> own_connections{};
std::atomic<int> errors_told{0};

int on_x11_error(Display* d, XErrorEvent* e) {
    for (auto& c : own_connections)
        if (c.load() == d) return 0;
    // Xlib's own handler would call exit() from whichever thread met the error while the
    // others run on. A protocol error leaves the connection usable: tell it and go on.
    if (errors_told.fetch_add(1) < 10) {
        char text[160] = "";
        XGetErrorText(d, e->error_code, text, sizeof text);
        std::fprintf(stderr, "winding-diagram: X error: %s (request %d.%d)\n", text, e->request_code, e->minor_code);
    }
    return 0;
}

// A broken connection (the server ended, the network went away) cannot be mended, and
// Xlib's own handler calls exit(): the destructors of static objects would then free the
// page under the program and housekeeping threads.
[[noreturn]] int on_x11_io_error(Display* d) {
    const char* name = witness_display_name();
    end_for_lost_display(name ? name : d ? DisplayString(d) : nullptr);
}

}  // namespace

void install_x11_error_handler() {
    XSetErrorHandler(on_x11_error);
    XSetIOErrorHandler(on_x11_io_error);
}

Display* open_own_connection() {
    Display* d = XOpenDisplay(witness_display_name());
    if (!d) {
        // Refused because the display has just gone: that is the end, not a missing box.
        end_if_display_lost();
        return nullptr;
    }
    for (auto& c : own_connections) {
        Display* expected = nullptr;
        if (c.compare_exchange_strong(expected, d)) return d;
    }
    return d;  // no slot left: still usable, its errors go to the old handler
}

void close_own_connection(Display* d) {
    if (!d) return;
    XCloseDisplay(d);
    for (auto& c : own_connections) {
        Display* expected = d;
        if (c.compare_exchange_strong(expected, nullptr)) break;
    }
}

namespace {

Display* watch = nullptr;

}  // namespace

bool key_watch_open(unsigned long window) {
    watch = open_own_connection();
    if (!watch) return false;
    // Key events may be selected by any number of clients; freeglut keeps its own.
    XSelectInput(watch, static_cast<Window>(window), KeyPressMask | KeyReleaseMask);
    XFlush(watch);
    return true;
}

void key_watch_poll() {
    if (!watch) return;
    while (XPending(watch) > 0) {
        XEvent e;
        XNextEvent(watch, &e);
        if (e.type == MappingNotify) {
            // A changed keyboard map would otherwise give old keysyms from then on.
            XRefreshKeyboardMapping(&e.xmapping);
            continue;
        }
        // Only presses count; the modifiers come with each press in its state. Releases,
        // among them the release that xdotool sends just before each synthetic press
        // with the same keycode and time, change nothing.
        if (e.type != KeyPress) continue;
        KeySym sym = NoSymbol;
        char buffer[8];
        XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
        key_pressed(key_press_of(sym, e.xkey.state));
    }
}

void key_watch_close() {
    close_own_connection(watch);
    watch = nullptr;
}
