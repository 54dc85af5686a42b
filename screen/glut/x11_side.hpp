#pragma once
// Plain Xlib beside freeglut, each part on a connection of its own.
#include <X11/Xlib.h>

#include <atomic>
#include <string>

#include "screen/core/host.hpp"

// The X id of the program's window once it exists (0 before and after).
extern std::atomic<unsigned long> main_window_id;

// Installs an error handler that forgives errors on our own connections (a window that
// vanished under a dialog, focus given back to a window that is gone) and reports those
// of freeglut's connection on standard error instead of ending the process; and one for a
// lost connection, on any of them, that ends the process as a lost display does.
void install_x11_error_handler();
// A connection of our own (its errors forgiven) to the witness's display, and its end.
// When the display has gone, opening one ends the process as a lost display does; null
// when the server refuses for another reason.
Display* open_own_connection();
void close_own_connection(Display* d);

// The keyboard: a connection of our own listening to the key presses of the window, so
// that every key (Pause and Break too, which freeglut does not report) comes in the order
// it was pressed, with its keysym and modifiers. Opened and polled on the window thread.
bool key_watch_open(unsigned long window);
void key_watch_poll();
void key_watch_close();

// A small modal dialog on a connection of its own; callable from any thread.
box_answer x11_message_box(const std::string& caption, const std::string& text, box_buttons buttons);
