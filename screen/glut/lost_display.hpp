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

// Reads and drops what the server sends to every client, the witness too (a changed
// keyboard or pointer mapping): unread, it would fill the witness's socket and then pile
// up in the server. Called now and then on the window thread; a display gone by then ends
// the process as below.
void drop_witness_events();

// A round trip on the witness: if the display is gone, Xlib's handler for a broken
// connection ends the process as below; otherwise it returns.
void end_if_display_lost();

// Writes "winding-diagram: the connection to the X display "NAME" was lost" to standard
// error and ends the process with exit code 1 at once, without the destructors of objects
// that other threads still use. It is one of the process's ends (one_end.hpp): when another
// end is already under way (a second connection that noticed at the same moment, Ctrl+Break)
// that one decides, and this caller waits for it. A line that cannot be written within
// end_wait_ms is given up. Async-signal-safe.
[[noreturn]] void end_for_lost_display(const char* name);

// A fault (SIGSEGV, SIGBUS) raised by the processor outside the program's own executable
// (in the C library, Xlib, the GL driver, a sanitizer's runtime: any shared library) becomes
// the end above once the witness shows the display gone: a library that goes on with
// replies that never came may fault anywhere. Every other fault stays the crash it is, with
// its signal and core dump, or goes to the handler that was there before (a sanitizer's).
// Where the faulting instruction is not read (processors other than x86-64 and aarch64)
// every fault stays a crash.
void guard_faults_of_lost_display();
