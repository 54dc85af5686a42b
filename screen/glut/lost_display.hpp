#pragma once
// The end of the program when its X display goes away: one line naming the display on
// standard error and exit code 1, whichever thread, connection or library meets the loss
// first, from the first connection on.
#include <X11/Xlib.h>

// Keeps d open for the rest of the process as the witness of the display: the server hangs
// up on it when it goes away, which even a signal handler can see. Its name is the one the
// lost line gives and the one every later connection of ours goes to. Only the first call
// counts.
void keep_display_witness(Display* d);
// The same from a socket and a name alone, for tests.
void watch_display_socket(int fd, const char* name);
// The witness's display name; null before there is a witness.
const char* witness_display_name();

// True when the server has hung up on the witness, waiting at most wait_ms for it: a server
// that goes away closes its clients' sockets one after the other, so the connection that
// noticed may be a little ahead of the witness. Async-signal-safe.
bool display_hung_up(int wait_ms);

// A round trip on the witness: if the display is gone, Xlib's handler for a broken
// connection ends the process as below; otherwise it returns.
void end_if_display_lost();

// Writes "winding-diagram: the connection to the X display "NAME" was lost" to standard
// error and ends the process with exit code 1 at once, without the destructors of objects
// that other threads still use. A later caller (a second connection that noticed at the
// same moment) waits for the first caller's end rather than cutting its line off.
// Async-signal-safe.
[[noreturn]] void end_for_lost_display(const char* name);

// A fault (SIGSEGV, SIGBUS) outside the program's own code, once the witness shows the
// display gone, becomes the end above: the system's GL library reads replies that never
// came. Every other fault stays the crash it is, with its signal and core dump, or goes to
// the handler that was there before (a sanitizer's).
void guard_faults_of_lost_display();
