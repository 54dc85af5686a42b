#pragma once
// Runs the whole routine headless for the routine tests: typed keys, keys that come
// "later" (only once the routine has found the key buffer empty), the event trace and
// every draw_line call.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "screen/core/events.hpp"
#include "screen/core/host.hpp"
#include "screen/core/keyboard.hpp"
#include "screen/core/lines.hpp"
#include "screen/headless/headless.hpp"
#include "winding/winding.hpp"

namespace routine_support {

struct line_call {
    float x1, y1, x2, y2;
};
// Written on the program thread only; read after run_headless has joined it.
inline std::vector<line_call> lines;
inline void record_line(float x1, float y1, float x2, float y2) { lines.push_back({x1, y1, x2, y2}); }

// Stands between the routine and the headless host: when the routine finds no key
// waiting and a late key is left, that key is "pressed" now instead of ending the run.
class late_key_host final : public screen_host {
public:
    late_key_host(screen_host& inner, std::string late, bool close, std::function<bool(long)> on_idle = {},
                  bool yields = true)
        : inner_(inner), late_(std::move(late)), close_(close), on_idle_(std::move(on_idle)), yields_(yields) {}
    box_answer message_box(const std::string& c, const std::string& t, box_buttons b) override {
        return inner_.message_box(c, t, b);
    }
    void sleep_ms(int ms) override {
        if (ms > 0 || yields_) inner_.sleep_ms(ms);
    }
    void before_poll() override { inner_.before_poll(); }
    void no_key_waiting() override {
        ++idle_polls_;
        if (on_idle_ && on_idle_(idle_polls_)) return;
        if (next_ < late_.size()) {
            key_buffer.push(static_cast<uint8_t>(late_[next_++]), 0);
            return;
        }
        if (close_) {
            // What the process end does when the window's close button is pressed.
            stop_requested.store(1);
            event_pending.store(1);
            return;
        }
        inner_.no_key_waiting();
    }
    // The headless host never comes back from these; abort() only tells the compiler so.
    [[noreturn]] void park_program_thread() override {
        inner_.park_program_thread();
        std::abort();
    }
    [[noreturn]] void end_process(int code) override {
        inner_.end_process(code);
        std::abort();
    }
    void on_event_check(int statement) override { inner_.on_event_check(statement); }
    void presentation_step() override { inner_.presentation_step(); }
    void title_changed() override { inner_.title_changed(); }

private:
    screen_host& inner_;
    std::string late_;
    bool close_;
    std::function<bool(long)> on_idle_;
    bool yields_;
    size_t next_ = 0;
    long idle_polls_ = 0;
};

struct run_options {
    bool trace = false;        // record every event test
    std::string late_keys;     // pressed one by one whenever the routine finds no key waiting
    bool record_lines = false; // collect every draw_line call into `lines`
    bool close = false;        // once the keys are used up, close the window instead of stopping
    // Called with the count of polls that found no key so far; true when it dealt with the poll.
    std::function<bool(long)> on_idle;
    // False: the polls' yields are skipped, so that a test of very many polls does not
    // hand the processor away each time (on a loaded machine every yield can cost a slice).
    bool yields = true;
};
inline run_options traced(std::string late_keys = "") { return {true, std::move(late_keys), false, false, {}, true}; }
inline run_options late(std::string late_keys) { return {false, std::move(late_keys), false, false, {}, true}; }
inline run_options drawn() { return {false, "", true, false, {}, true}; }
inline run_options traced_then_closed() { return {true, "", false, true, {}, true}; }

inline headless_result run(const std::string& keys, const run_options& o = {}) {
    lines.clear();
    headless_options options;
    options.keys = keys;
    options.trace_events = o.trace;
    options.timeout_ms = 60000;
    const std::string late = o.late_keys;
    const bool record = o.record_lines;
    const bool close = o.close;
    const auto on_idle = o.on_idle;
    const bool yields = o.yields;
    options.routine = [late, record, close, on_idle, yields] {
        screen_host& headless = host();
        late_key_host between(headless, late, close, on_idle, yields);
        struct restore {
            screen_host* h;
            ~restore() { set_host(h); }
        } restore_host{&headless};
        set_host(&between);
        if (record) draw_line_observer = record_line;
        winding_main();
    };
    headless_result r = run_headless(options);
    draw_line_observer = nullptr;
    return r;
}

struct routine_test : ::testing::Test {
    void SetUp() override { fresh_screen_layer(); }
    void TearDown() override { draw_line_observer = nullptr; }
};

}  // namespace routine_support
