#pragma once
// The process ends once. Two ends may meet: Ctrl+Break's ordinary end and the end on a
// lost display, say, a few milliseconds apart on different threads. The first to begin
// decides how the process ends, its exit code and what it says; the other must neither
// cut its words off nor add its own. Everything here is async-signal-safe: the end on a
// lost display may run in a signal handler.

// The longest that an end waits for another one under way.
inline constexpr int end_wait_ms = 5000;

// Returns to the first caller, which then says what it has to say and ends the process with
// `code`. A later caller never returns: the process ends around it, normally by the first
// end; should that one be held up for good (its words blocked in a pipe that nobody reads),
// the later one ends the process itself after end_wait_ms, with the first one's code.
void begin_the_end(int code);

// For the first end: how much of end_wait_ms it has left, in milliseconds, for its words.
int end_time_left_ms();
