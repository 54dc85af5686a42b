#include "screen/core/errors.hpp"

#include <atomic>
#include <cstdlib>
#include <string>

#include "screen/core/events.hpp"
#include "screen/core/host.hpp"

std::atomic<const critical_notice*> signalled_critical_error{nullptr};
static_assert(std::atomic<const critical_notice*>::is_always_lock_free,
              "a signal handler may only store into a lock-free atomic");

namespace {
// Written and read on the program thread only; event_pending carries the news.
int32_t pending_code = 0;
}

void raise_error(int32_t code) {
    if (pending_code != 0) return;
    pending_code = code;
    event_pending.store(1);
}

bool error_pending() { return pending_code != 0; }
int32_t pending_error_code() { return pending_code; }
void clear_pending_error() { pending_code = 0; }

const char* error_message(int32_t code) {
    switch (code) {
        case illegal_function_call: return "Illegal function call";
        case invalid_handle: return "Invalid handle";
        default: return "Unprintable error";
    }
}

namespace {
[[noreturn]] void critical_box(const std::string& caption, const char* text) {
    host().message_box(caption, text, box_buttons::ok);
    host().end_process(0);
    std::abort();  // a host's end never returns; the attribute does not carry through a virtual call
}
}  // namespace

void critical_error(int32_t number, const char* message) {
    critical_box("Critical Error #" + std::to_string(number), message);
}

void critical_error_from_signal(const critical_notice& notice) {
    // The signal may have come in the middle of an allocation, the text store or a lock of
    // the window system, so the box cannot be built here. A lock-free store, then the
    // program thread's stop: an atomic flag and a sleep, both safe in a handler.
    signalled_critical_error.store(&notice);
    stop_main_thread();
}

void show_signalled_critical_error() {
    const critical_notice* notice = signalled_critical_error.load();
    if (notice) critical_box(notice->caption, notice->text);
}
