#pragma once
// What the screen core needs from its surroundings: message boxes, sleeps, the end of
// the process and a few notifications. The window backend and the headless backend
// (tests, page runner) each provide one.
#include <string>

enum class box_buttons { ok, yes_no };
enum class box_answer { ok, yes, no };

class screen_host {
public:
    virtual ~screen_host() = default;
    // A system-modal message box; blocks the calling thread until it is answered.
    virtual box_answer message_box(const std::string& caption, const std::string& text, box_buttons buttons) = 0;
    // Sleep for ms milliseconds; 0 yields the processor once.
    virtual void sleep_ms(int ms) = 0;
    // Called by poll_key before it looks at the key buffer (the page runner feeds keys here).
    virtual void before_poll() {}
    // Called by poll_key when it finds no key waiting: the routine is waiting for a key
    // (an entry pass, the key wait, the end). The page runner stops here once its keys are used.
    virtual void no_key_waiting() {}
    // The program thread has acknowledged its stop; never returns.
    [[noreturn]] virtual void park_program_thread() = 0;
    // Ends the whole process with the exit code; never returns.
    [[noreturn]] virtual void end_process(int code) = 0;
    // Called at the start of every check_events, after event_pending was cleared.
    virtual void on_event_check(int statement) { (void)statement; }
    // Alt+Enter was pressed (handled on the window thread).
    virtual void presentation_step() {}
    // The window title was changed by the program.
    virtual void title_changed() {}
};

// A host for a real process: real sleeps, a stopped program thread that sleeps until the
// process ends around it, and an end through _exit (never exit(): other threads, the
// window's loop among them, are still running) unless another end is already under way
// (one_end.hpp).
class process_host : public screen_host {
public:
    void sleep_ms(int ms) override;
    [[noreturn]] void park_program_thread() override;
    [[noreturn]] void end_process(int code) override;
};

screen_host& host();
void set_host(screen_host* h);
