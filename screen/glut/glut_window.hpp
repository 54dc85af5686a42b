#pragma once
// The window backend: a freeglut window on the process's first thread, with a little
// plain Xlib beside it for what freeglut does not do (Pause and Break, message boxes).
#include "screen/core/host.hpp"

// The screen host of the windowed program: real sleeps, Xlib message boxes, _exit.
screen_host& glut_host();

// Xlib set-up that must come before any other thread touches the window system.
void prepare_window_system();

// On the first thread: freeglut's initialisation (it takes its own options out of the
// arguments), the window, and the event loop for the rest of the process. Ends the
// process with exit code 1 when the display mode cannot be had.
[[noreturn]] void run_window(int& argc, char** argv);
