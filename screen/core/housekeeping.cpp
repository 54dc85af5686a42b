#include "screen/core/housekeeping.hpp"

#include <cstdlib>

#include "screen/core/errors.hpp"
#include "screen/core/events.hpp"
#include "screen/core/frames.hpp"
#include "screen/core/host.hpp"
#include "screen/core/page.hpp"

void housekeeping_thread_main() {
    for (bool render_this_pass = false;; render_this_pass = !render_this_pass) {
        if (close_requested.load()) process_end();
        // A pass is 16 ms: one sleep where a 15 ms and a 1 ms sleep would give the same pass
        // with twice the wake-ups, and a wake-up is most of what an idle pass costs.
        host().sleep_ms(16);
        if (end_requested.load()) process_end();
        show_signalled_critical_error();
        if (render_this_pass) rendering_pass();
    }
}

void rendering_pass() {
    // set_screen_mode asks for a hold (1) and replaces the page only once we have answered
    // it (2); since only this thread renders, no frame can be half made at that moment.
    int32_t asked = 1;
    render_hold.compare_exchange_strong(asked, 2);
    if (render_hold.load() != 0) return;
    const image_record* p = display_page();
    if (!p || !p->pixels) return;
    if (!frames.page_changed(*p)) return;  // the newest frame already shows this page
    frame_slot* s = frames.begin_fill();
    if (!s) return;
    render_page(*p, *s);
    frames.end_fill(s);
}

void process_end() {
    // The stop before the event flag: an event check that the flag brings about must find
    // the stop, or it would clear the flag and let the routine run on.
    stop_requested.store(1);
    stop_requested.notify_all();
    event_pending.store(1);
    constexpr uint32_t both = program_thread_ack | timer_thread_ack;
    while ((stop_acknowledged.load() & both) != both) host().sleep_ms(16);
    // No files are ever opened, so there is nothing to close before the end.
    host().end_process(0);
    std::_Exit(0);  // a host's end_process never returns; the process must end regardless
}

void timer_thread_main() {
    // No timed events are ever set up; the thread only has to take part in the stop, so
    // it sleeps on the flag itself instead of waking to look at it.
    while (!stop_requested.load()) stop_requested.wait(0);
    stop_acknowledged.fetch_or(timer_thread_ack);
}
