#include "screen/glut/x11_side.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <array>
#include <cstdint>

#include "screen/core/keyboard.hpp"

std::atomic<unsigned long> main_window_id{0};

namespace {

// Our connections, so that the error handler knows whose errors to forgive. A few
// slots are plenty: the key watch and one dialog per thread that can show one.
std::array<std::atomic<Display*>, 8> own_connections{};
XErrorHandler previous_handler = nullptr;

int on_x11_error(Display* d, XErrorEvent* e) {
    for (auto& c : own_connections)
        if (c.load() == d) return 0;
    return previous_handler ? previous_handler(d, e) : 0;
}

}  // namespace

void install_x11_error_handler() { previous_handler = XSetErrorHandler(on_x11_error); }

Display* open_own_connection() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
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

uint32_t modifiers_of(unsigned int state) {
    uint32_t m = 0;
    if (state & ShiftMask) m |= mod_shift;
    if (state & ControlMask) m |= mod_ctrl;
    if (state & Mod1Mask) m |= mod_alt;
    return m;
}

}  // namespace

bool pause_watch_open(unsigned long window) {
    watch = open_own_connection();
    if (!watch) return false;
    // Key events may be selected by any number of clients; freeglut keeps its own.
    XSelectInput(watch, static_cast<Window>(window), KeyPressMask | KeyReleaseMask);
    XFlush(watch);
    return true;
}

void pause_watch_poll() {
    if (!watch) return;
    while (XPending(watch) > 0) {
        XEvent e;
        XNextEvent(watch, &e);
        // Only presses count. Releases, among them the release that xdotool sends just
        // before each synthetic press with the same keycode and time, change nothing.
        if (e.type != KeyPress) continue;
        KeySym sym = NoSymbol;
        char buffer[8];
        XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
        if (sym == XK_Pause)
            key_pressed_special(special_key::pause, modifiers_of(e.xkey.state));
        else if (sym == XK_Break)
            key_pressed_special(special_key::brk, modifiers_of(e.xkey.state));
        // freeglut does not report the lock keys either, yet they too end a pause.
        else if (sym == XK_Caps_Lock || sym == XK_Shift_Lock)
            key_pressed_special(special_key::caps_lock, modifiers_of(e.xkey.state));
        else if (sym == XK_Scroll_Lock)
            key_pressed_special(special_key::scroll_lock, modifiers_of(e.xkey.state));
    }
}

void pause_watch_close() {
    close_own_connection(watch);
    watch = nullptr;
}
