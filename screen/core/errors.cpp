#include "screen/core/errors.hpp"

#include <atomic>
#include <cstdlib>
#include <string>

#include "screen/core/events.hpp"
#include "screen/core/host.hpp"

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

void critical_error(int32_t number, const char* message) {
    host().message_box("Critical Error #" + std::to_string(number), message, box_buttons::ok);
    host().end_process(0);
    std::abort();  // a host's end never returns; the attribute does not carry through a virtual call
}
