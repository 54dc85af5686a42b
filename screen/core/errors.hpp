#pragma once
// Run-time errors of the screen layer. A raised error stays pending until the
// next event check reports it; while it is pending the screen operations do nothing.
#include <atomic>
#include <cstdint>

inline constexpr int32_t illegal_function_call = 5;
inline constexpr int32_t invalid_handle = 258;

// Raises a non-fatal error: the first one wins, a second raised while one is pending is ignored.
// Sets event_pending so that the routine's next event test reports it.
void raise_error(int32_t code);
bool error_pending();
int32_t pending_error_code();
void clear_pending_error();
// The message of an error code, "Unprintable error" for codes without one.
const char* error_message(int32_t code);
// A fatal error: a critical box "Critical Error #n" with the message, then the process ends (code 0).
[[noreturn]] void critical_error(int32_t number, const char* message);

// A fault that a signal handler reports: the caption and text of its critical box.
struct critical_notice {
    const char* caption;
    const char* text;
};
// Recorded by critical_error_from_signal, shown by the housekeeping thread; null while none.
extern std::atomic<const critical_notice*> signalled_critical_error;
// For a signal handler on the program thread, so only async-signal-safe work: records the
// notice (a static object, read later by another thread) and stops the program thread for
// good. The housekeeping thread then shows the box and ends the process.
[[noreturn]] void critical_error_from_signal(const critical_notice& notice);
// On the housekeeping thread: when a notice was recorded, its box, then the end of the
// process with code 0; otherwise it returns at once.
void show_signalled_critical_error();
