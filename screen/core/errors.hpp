#pragma once
// Run-time errors of the screen layer. A raised error stays pending until the
// next event check reports it; while it is pending the screen operations do nothing.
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
