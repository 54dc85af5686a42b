// Presses a window's close button the way a window manager does: a WM_DELETE_WINDOW
// message. Usage: x11-close WINDOW_ID (decimal or 0x hexadecimal).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Asks a window to close by sending it the WM_PROTOCOLS client message with WM_DELETE_WINDOW as
// its first datum and CurrentTime as its second. The id is read by strtoul with base 0, so a
// leading 0x means hexadecimal; trailing characters or zero exit with 2, and an unopenable display
// exits with 1. With an empty event mask the message goes to the client that created the window.
// XSync flushes it before the display closes, and a zero status from XSendEvent exits with 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || id == 0) {
        std::fprintf(stderr, "x11-close: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11-close: cannot open the display\n");
        return 1;
    }
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(id);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(d, static_cast<Window>(id), False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    if (!sent) {
        std::fprintf(stderr, "x11-close: the message could not be sent\n");
        return 1;
    }
    return 0;
}
