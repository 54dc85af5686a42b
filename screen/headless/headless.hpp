#pragma once
// Runs the routine without a window: keys in, page and variables out. Used by the
// tests and by the page runner. Every run starts from a fresh screen layer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/core/host.hpp"
#include "screen/core/keyboard.hpp"
#include "winding/winding.hpp"

struct headless_options {
    std::string keys;                       // typed in order; fed into key_buffer as room allows
    std::vector<box_answer> box_answers;    // answers for message boxes in order; then Yes
    bool trace_events = false;              // keep event_pending set and record every event test
    bool real_sleeps = false;               // sleep for real (default: sleeps only yield)
    int timeout_ms = 20000;                 // give up when the routine never waits
    std::function<void()> routine;          // what the program thread runs (default: winding_main)
};

enum class headless_stop {
    waiting_for_key,  // the routine waits for a key and no scripted key is left
    program_ended,    // end_requested was set and the program thread stopped (exit code 0)
    stopped,          // the program thread stopped for another reason (stop_requested)
    timed_out,        // the routine never waited
    returned          // the routine returned (only a test routine can)
};

struct shown_box { std::string caption, text; box_buttons buttons; };

struct headless_result {
    headless_stop stop = headless_stop::timed_out;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;       // palette indices of the page at the stop
    std::vector<uint32_t> palette;     // 16 entries
    int text_row = 0, text_column = 0; // the page's text cursor at the stop
    bool held_line_end = false;
    winding_variables vars{};
    std::vector<int> event_trace;      // statement numbers of every event check (trace_events)
    std::vector<shown_box> boxes;      // message boxes shown, in order
    size_t keys_left = 0;              // scripted keys never fed
};

// Resets every part of the screen layer to its start-up state (fresh page, empty buffer,
// flags clear, text store fresh, frames free) and installs the headless host.
void fresh_screen_layer();

headless_result run_headless(const headless_options& options);

// The key press that types a byte of a key script, with its codes: the byte's own key, or
// for a control code that no key gives alone, Ctrl with the key whose code it is (Ctrl+A
// to Ctrl+Z for 1 to 26, Ctrl+2 [ \ ] 6 - for 0 and 27 to 31, Ctrl+Backspace for 127).
// Every byte has one, so no byte of a script is lost.
bios_key key_for_byte(uint8_t byte);

// The escapes of the runner's --keys: \r Enter, \b Backspace, \t Tab, \\ a backslash.
std::string unescape_keys(const std::string& keys);

// Runs f on the calling thread and catches the headless host's ways of not returning
// (stop_main_thread's park, the end of the key script, end_process), so that tests can
// call screen-layer code that in the program never comes back.
enum class headless_exit { returned, parked, waiting_for_key, process_ended };
headless_exit run_until_stopped(const std::function<void()>& f);

// What the headless host has seen since the last fresh_screen_layer (any thread may ask).
struct headless_seen {
    std::vector<shown_box> boxes;   // message boxes shown, in order
    std::vector<int> event_trace;   // statement numbers of every event check
    int exit_code = -1;             // end_process's code; -1 while it was not called
    int presentation_steps = 0;     // Alt+Enter presses that reached the host
    int title_changes = 0;
    long sleeps = 0;                // sleep_ms calls of any length
};
headless_seen headless_record();
// Answers for the next message boxes shown outside run_headless; after them Yes (or OK).
void set_headless_box_answers(std::vector<box_answer> answers);

bool write_page_png(const headless_result& r, const std::string& path);
bool write_page_ppm(const headless_result& r, const std::string& path);
