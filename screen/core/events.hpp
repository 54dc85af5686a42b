#pragma once
// Control flags, the event check, key polling, window settings and the program's end.
#include <atomic>
#include <cstdint>
#include <string>

#include "screen/core/text_store.hpp"

extern std::atomic<int32_t> event_pending;
extern std::atomic<int32_t> pause_requested;
extern std::atomic<int32_t> stop_requested;
extern std::atomic<int32_t> end_requested;
extern std::atomic<int32_t> close_requested;
// Bit 0: the program thread has stopped; bit 1: the timer thread has stopped.
extern std::atomic<uint32_t> stop_acknowledged;
inline constexpr uint32_t program_thread_ack = 1;
inline constexpr uint32_t timer_thread_ack = 2;

void check_events(int32_t statement);
[[noreturn]] void stop_main_thread();
[[noreturn]] void end_program();
text_ref poll_key();
int32_t strings_equal(text_ref a, text_ref b);

// Window settings written by the program thread, read by the window thread.
void set_window_title(text_ref title);
void set_resize_mode(int32_t resizing, int32_t scaling);
std::string window_title();             // empty when none set
extern std::atomic<int32_t> resizing_allowed;  // 1 allowed, 0 forbidden
extern std::atomic<int32_t> scaling_mode;      // 0 none, 1 stretch, 2 stretch with smoothing

// Everything above back to its start-up state (flags clear, buffer empty, no title).
void reset_events();
