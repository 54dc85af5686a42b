#include "screen/core/host.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {
// Used until a backend installs its own: plain sleeps, boxes on standard error.
class plain_host final : public screen_host {
public:
    box_answer message_box(const std::string& caption, const std::string& text, box_buttons buttons) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
    }
    void sleep_ms(int ms) override {
        if (ms <= 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    [[noreturn]] void park_program_thread() override {
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    [[noreturn]] void end_process(int code) override {
        std::fflush(nullptr);
        _exit(code);
    }
};
plain_host default_host;
screen_host* current = &default_host;
}  // namespace

screen_host& host() { return *current; }
void set_host(screen_host* h) { current = h ? h : &default_host; }
