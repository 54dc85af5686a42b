#pragma once
#include <cstdint>

// One pass of the housekeeping thread: a rendering every second pass, the end's flags.
// Returns false once the process end has begun (then the end has been carried out).
void housekeeping_thread_main();
// Renders one frame now, honouring the hold word (used by every second pass).
void rendering_pass();
// Starts the process end: stop_requested and event_pending, waits for the program and
// timer threads to acknowledge, then ends the process with exit code 0.
[[noreturn]] void process_end();
// The timer thread: serves timed events (none here) until the stop, then acknowledges.
void timer_thread_main();
