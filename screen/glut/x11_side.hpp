#pragma once
// Plain Xlib beside freeglut, each part on a connection of its own.
#include <X11/Xlib.h>

#include <atomic>
#include <string>

#include "screen/core/host.hpp"

// The X id of the program's window once it exists (0 before and after).
extern std::atomic<unsigned long> main_window_id;

// Installs an error handler that forgives errors on our own connections (a window that
// vanished under a dialog, focus given back to a window that is gone) and leaves every
// other connection's errors to the handler that was there before.
void install_x11_error_handler();
// A connection of our own (its errors forgiven), and its end.
Display* open_own_connection();
void close_own_connection(Display* d);

// Pause, Break and the lock keys, which freeglut does not report: a second connection
// listening to the key presses of the window. Opened and polled on the window thread.
bool pause_watch_open(unsigned long window);
void pause_watch_poll();
void pause_watch_close();

// A small modal dialog on a connection of its own; callable from any thread.
box_answer x11_message_box(const std::string& caption, const std::string& text, box_buttons buttons);
