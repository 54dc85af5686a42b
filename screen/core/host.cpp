/*
 * Supplies the default host behaviour: sleeping or yielding, parking the program thread forever,
 * and ending the process after begin_the_end and a flush. A fallback host prints boxes to standard
 * error, and host() returns whichever host is installed.
 */
#include "screen/core/host.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "screen/core/one_end.hpp"

void process_host::sleep_ms(int ms) {
    if (ms <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void process_host::park_program_thread() {
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

void process_host::end_process(int code) {
    begin_the_end(code);
    std::fflush(nullptr);
    // _exit runs no atexit handlers or static destructors, so the flush just before is what writes
    // out buffered output.
    _exit(code);
}

namespace {
// Used until a backend installs its own: boxes on standard error.
class plain_host final : public process_host {
public:
    box_answer message_box(const std::string& caption, const std::string& text, box_buttons buttons) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        // Answering yes lets an unhandled-error box continue the program rather than end it.
        return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
    }
};
plain_host default_host;
screen_host* current = &default_host;
}  // namespace

screen_host& host() { return *current; }
// Passing null puts the fallback host back in place.
void set_host(screen_host* h) { current = h ? h : &default_host; }
