#pragma once
#include <cstdint>

// The housekeeping thread: passes of 16 ms, a rendering every second pass, the process end
// once the close button or the end is asked for, and the box of a critical error that a
// signal handler recorded. Never returns.
void housekeeping_thread_main();
// Renders one frame now, honouring the hold word (used by every second pass).
void rendering_pass();
// Starts the process end: stop_requested and event_pending, waits for the program and
// timer threads to acknowledge, then ends the process with exit code 0.
[[noreturn]] void process_end();
// The timer thread: serves timed events (none here) until the stop, then acknowledges.
void timer_thread_main();
