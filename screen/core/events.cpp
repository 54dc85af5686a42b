#include "screen/core/events.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screen/core/errors.hpp"
#include "screen/core/host.hpp"
#include "screen/core/keyboard.hpp"
#include "screen/core/page.hpp"

std::atomic<int32_t> event_pending{0};
std::atomic<int32_t> pause_requested{0};
std::atomic<int32_t> stop_requested{0};
std::atomic<int32_t> end_requested{0};
std::atomic<int32_t> close_requested{0};
std::atomic<uint32_t> stop_acknowledged{0};
std::atomic<int32_t> resizing_allowed{1};
std::atomic<int32_t> scaling_mode{0};

namespace {
// The title is written by the program thread and read by the window thread at its redraw.
// Each title is published whole, through one atomic pointer, and never changed after;
// the titles it replaces are kept (the window thread may still be reading one) until a
// fresh screen layer, when no window reads them.
std::atomic<const std::string*> title{nullptr};
std::vector<std::unique_ptr<const std::string>> titles_made;

void show_error_box(int32_t statement) {
    const int32_t code = pending_error_code();
    const std::string caption = "Unhandled Error #" + std::to_string(code);
    const std::string text =
        "Line:" + std::to_string(statement) + "\n" + error_message(code) + "\n" + "Continue?";
    if (host().message_box(caption, text, box_buttons::yes_no) == box_answer::yes) {
        clear_pending_error();
        return;
    }
    end_requested.store(1);
    stop_main_thread();
}
}  // namespace

void check_events(int32_t statement) {
    event_pending.store(0);
    host().on_event_check(statement);
    while (pause_requested.load() || stop_requested.load()) {
        if (stop_requested.load()) stop_main_thread();
        host().sleep_ms(10);
    }
    if (error_pending()) show_error_box(statement);
}

void stop_main_thread() {
    stop_acknowledged.fetch_or(program_thread_ack);
    host().park_program_thread();
    // A host's park never comes back; should one do so, the thread still must not.
    for (;;) host().sleep_ms(16);
}

text_ref poll_key() {
    host().sleep_ms(0);
    host().before_poll();
    // While an error is pending the buffer is not looked at: to the caller no key waits.
    if (error_pending()) {
        host().no_key_waiting();
        return empty_text();
    }
    uint8_t character = 0, scan = 0;
    if (!key_buffer.pop(character, scan)) {
        host().no_key_waiting();
        return empty_text();
    }
    if (character != 0 || scan == 0) return temp_string_copy(&character, 1);
    const uint8_t extended[2] = {0, scan};
    return temp_string_copy(extended, 2);
}

int32_t strings_equal(text_ref a, text_ref b) {
    if (a->length != b->length) return 0;
    if (a->length != 0 && std::memcmp(a->bytes, b->bytes, a->length) != 0) return 0;
    return -1;
}

void set_window_title(text_ref t) {
    if (error_pending()) return;
    // The title ends at its first zero byte, as the window system will read it.
    size_t n = 0;
    while (n < t->length && t->bytes[n] != 0) ++n;
    titles_made.push_back(std::make_unique<const std::string>(reinterpret_cast<const char*>(t->bytes), n));
    title.store(titles_made.back().get(), std::memory_order_release);
    host().title_changed();
}

std::string window_title() {
    const std::string* t = title.load(std::memory_order_acquire);
    return t ? *t : std::string();
}

void set_resize_mode(int32_t resizing, int32_t scaling) {
    if (resizing == 1) resizing_allowed.store(1);
    if (resizing == 2) resizing_allowed.store(0);
    // Only the three scaling modes the display knows are taken; anything else would leave
    // the window without a placement rule.
    if (scaling >= 0 && scaling <= 2) scaling_mode.store(scaling);
}

void end_program() {
    const uint32_t mark = temp_string_mark();
    // The page shown and the page written are one page here, so there is nothing to switch.
    const int32_t last_row = page().height / 16 > 0 ? page().height / 16 : 1;
    set_text_view(last_row, last_row, 1);
    print_string(empty_text(), 1);
    static constexpr char press_any_key[] = "Press any key to continue";
    print_string(string_from_literal(press_any_key, sizeof press_any_key - 1), 0);
    release_temp_strings(mark, 0);

    // Keys typed before the message was shown do not count.
    while (poll_key()->length != 0) {
        release_temp_strings(mark, 0);
        host().sleep_ms(0);
    }
    release_temp_strings(mark, 0);

    for (;;) {
        host().sleep_ms(100);
        if (stop_requested.load()) stop_main_thread();
        const bool got_key = poll_key()->length != 0;
        release_temp_strings(mark, 0);
        if (got_key) break;
    }
    end_requested.store(1);
    stop_main_thread();
}

void reset_events() {
    event_pending.store(0);
    pause_requested.store(0);
    stop_requested.store(0);
    end_requested.store(0);
    close_requested.store(0);
    signalled_critical_error.store(nullptr);
    stop_acknowledged.store(0);
    resizing_allowed.store(1);
    scaling_mode.store(0);
    title.store(nullptr);
    titles_made.clear();
    key_buffer.clear();
}
