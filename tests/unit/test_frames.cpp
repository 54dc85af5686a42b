// Display frames: the three-slot hand-over between the housekeeping and the window thread,
// the rendering of the page through its palette, the hold word, and the housekeeping
// thread's passes and the process end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "screen/core/events.hpp"
#include "screen/core/frames.hpp"
#include "screen/core/housekeeping.hpp"
#include "screen/core/page.hpp"
#include "screen/headless/headless.hpp"

namespace {

// Spins until cond holds, with no time limit of its own.
template <class F>
void wait_until(F cond) {
    while (!cond()) std::this_thread::yield();
}

// Each test starts from fresh_screen_layer, so the frame slots and the hold word start unused and
// the first frame made gets serial 1.
class frames_test : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen_layer(); }

    // One frame made as the housekeeping thread makes it; returns its slot.
    static frame_slot* make_frame(int32_t marker) {
        // begin_fill hands out a slot in state frame_filling, or nullptr; end_fill makes it
        // frame_ready with the next serial. The marker in width lets tests tell frames apart
        // without rendering.
        frame_slot* s = frames.begin_fill();
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        EXPECT_EQ(s->state.load(), frame_filling);
        s->width = marker;
        frames.end_fill(s);
        return s;
    }
    // Counts the slots of frames.slot that are in state st.
    static int count_in(frame_state st) {
        int n = 0;
        for (auto& s : frames.slot) n += s.state.load() == st;
        return n;
    }
};

// take_newest(last) returns the newest ready frame whose serial is above last and marks it
// showing; with nothing newer it returns nullptr and leaves the frame on show as it is.
TEST_F(frames_test, a_finished_frame_is_shown_once) {
    frame_slot* a = make_frame(1);
    EXPECT_EQ(a->state.load(), frame_ready);
    EXPECT_EQ(a->serial.load(), 1u);
    EXPECT_EQ(frames.take_newest(0), a);
    EXPECT_EQ(a->state.load(), frame_showing);
    EXPECT_EQ(frames.take_newest(1), nullptr) << "nothing newer than the frame on show";
    EXPECT_EQ(a->state.load(), frame_showing);
}

// Three frames take three distinct slots. Taking c frees the two older ready frames, and taking d
// hands the previously shown c back.
TEST_F(frames_test, the_window_takes_the_newest_and_frees_the_older_ones) {
    frame_slot* a = make_frame(1);
    frame_slot* b = make_frame(2);
    frame_slot* c = make_frame(3);
    EXPECT_TRUE(a != b && b != c && a != c) << "free slots are used first";
    frame_slot* shown = frames.take_newest(0);
    ASSERT_EQ(shown, c);
    EXPECT_EQ(a->state.load(), frame_free);
    EXPECT_EQ(b->state.load(), frame_free);

    frame_slot* d = make_frame(4);
    ASSERT_NE(d, c);
    EXPECT_EQ(frames.take_newest(c->serial.load()), d);
    EXPECT_EQ(c->state.load(), frame_free) << "the frame shown before is handed back";
}

// With nothing on show, the fourth fill reuses a (serial 1, the oldest ready) and the fifth reuses
// b (serial 2). A take then returns b, carrying marker 5, and frees a and c, whose serials 4 and 3
// are older.
TEST_F(frames_test, with_no_slot_free_the_oldest_ready_frame_is_overwritten) {
    frame_slot* a = make_frame(1);
    frame_slot* b = make_frame(2);
    frame_slot* c = make_frame(3);
    frame_slot* d = make_frame(4);
    EXPECT_EQ(d, a);
    EXPECT_EQ(d->serial.load(), 4u);
    frame_slot* e = make_frame(5);
    EXPECT_EQ(e, b);
    EXPECT_EQ(frames.take_newest(0), b);
    EXPECT_EQ(b->width, 5);
    EXPECT_EQ(c->state.load(), frame_free);
    EXPECT_EQ(a->state.load(), frame_free);
}

// With one slot showing, only the other two are filled, so none of the ten later frames lands in
// it, and two of them stay ready.
TEST_F(frames_test, the_renderer_never_touches_the_frame_on_show) {
    frame_slot* shown = make_frame(1);
    ASSERT_EQ(frames.take_newest(0), shown);
    for (int i = 2; i < 12; ++i) {
        frame_slot* s = make_frame(i);
        ASSERT_NE(s, shown);
    }
    EXPECT_EQ(shown->width, 1);
    EXPECT_EQ(shown->state.load(), frame_showing);
    EXPECT_EQ(count_in(frame_ready), 2);
}

// A real producer and consumer. Each frame is filled with its own number k, which equals its
// serial, so a pixel that differs from the serial means the frame was read while being written.
TEST_F(frames_test, two_threads_hand_over_frames_whole_and_in_order) {
    constexpr uint32_t frame_count = 3000;
    constexpr int32_t w = 64, h = 8;
    std::atomic<bool> fill_failed{false};
    std::thread housekeeping([&] {
        for (uint32_t k = 1; k <= frame_count; ++k) {
            frame_slot* s = frames.begin_fill();
            if (!s) {
                fill_failed = true;
                return;
            }
            s->width = w;
            s->height = h;
            s->pixels.assign(static_cast<size_t>(w) * h, k);  // serials run in step with k
            frames.end_fill(s);
        }
    });
    uint64_t last = 0;
    int torn = 0, shown = 0;
    // Ends once serial 3000 has been seen or the producer gave up; frames in between may be
    // skipped, since only order and wholeness are checked.
    while (last < frame_count && !fill_failed.load()) {
        frame_slot* s = frames.take_newest(last);
        if (!s) {
            std::this_thread::yield();
            continue;
        }
        const uint64_t serial = s->serial.load();
        ASSERT_GT(serial, last);
        for (uint32_t p : s->pixels) torn += p != serial;
        ASSERT_EQ(s->pixels.size(), static_cast<size_t>(w) * h);
        last = serial;
        ++shown;
    }
    housekeeping.join();
    EXPECT_FALSE(fill_failed.load()) << "the housekeeping thread found no slot to fill";
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(last, frame_count);
    EXPECT_GT(shown, 0);
}

// Every seventh pixel is set to i mod 16; each output pixel must equal the palette entry for its
// index, including the changed entry 15.
TEST_F(frames_test, render_page_looks_every_pixel_up_in_the_palette) {
    set_screen_mode(12, 0, 0, 0, 0, 1);
    image_record& p = page();
    p.palette[15] = 0xFF123456u;  // a changed palette entry is followed
    for (int i = 0; i < 640 * 480; i += 7) set_pixel(i % 640, i / 640, static_cast<uint32_t>(i % 16));
    frame_slot out;
    render_page(p, out);
    ASSERT_EQ(out.width, 640);
    ASSERT_EQ(out.height, 480);
    ASSERT_EQ(out.pixels.size(), 640u * 480u);
    int wrong = 0;
    for (size_t i = 0; i < out.pixels.size(); ++i)
        wrong += out.pixels[i] != p.palette[pixel_load(p.pixels + i)];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out.pixels[63], 0xFF123456u);  // 63 = 7 * 9, colour 63 % 16 = 15
    EXPECT_EQ(out.pixels[84], 0xFFAA0000u);  // 84 = 7 * 12, colour 4
}

// r.pixels points one byte into a zeroed 64-byte buffer, so the 39 pixels fill bytes 1 to 39, and
// bytes 0 and 40 are set to 9 as guards.
TEST_F(frames_test, render_page_handles_pixels_off_word_boundaries_and_odd_sizes) {
    // 13 x 3 pixels starting one byte past a word boundary: a head, words and a tail.
    std::unique_ptr<uint8_t[]> storage(new uint8_t[64]());
    image_record r;
    r.width = 13;
    r.height = 3;
    r.pixels = storage.get() + 1;
    std::copy(vga_palette.begin(), vga_palette.end(), r.palette.begin());
    for (int i = 0; i < 39; ++i) r.pixels[i] = static_cast<uint8_t>((i * 5) % 16);
    storage[0] = 9;
    storage[40] = 9;  // neighbours that must not show up
    frame_slot out;
    render_page(r, out);
    ASSERT_EQ(out.pixels.size(), 39u);
    for (int i = 0; i < 39; ++i) EXPECT_EQ(out.pixels[i], vga_palette[(i * 5) % 16]) << i;
}

// A hold of 1 is answered by setting it to 2, and no frame is made while it is held; clearing it
// to 0 lets the next pass render the 640 by 480 page.
TEST_F(frames_test, a_rendering_pass_answers_the_hold_and_makes_no_frame_while_held) {
    set_screen_mode(12, 0, 0, 0, 0, 1);
    render_hold.store(1);
    rendering_pass();
    EXPECT_EQ(render_hold.load(), 2);
    rendering_pass();
    EXPECT_EQ(render_hold.load(), 2);
    EXPECT_EQ(frames.take_newest(0), nullptr);

    render_hold.store(0);
    rendering_pass();
    frame_slot* s = frames.take_newest(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 640);
    EXPECT_EQ(s->height, 480);
}

// With renderer_running set and a real housekeeping loop rendering, set_screen_mode goes through
// the hold, returns with the hold back at 0, and later frames show the new page.
TEST_F(frames_test, set_screen_mode_replaces_the_page_under_the_hold_while_the_renderer_runs) {
    renderer_running.store(true);
    std::atomic<bool> stop{false};
    std::thread housekeeping([&] {
        while (!stop.load()) {
            rendering_pass();
            std::this_thread::yield();
        }
    });
    // A frame of the start-up page first, then one of the mode 12 page.
    wait_until([] { return frames.next_serial.load() > 1; });
    set_screen_mode(12, 0, 0, 0, 0, 1);
    EXPECT_EQ(render_hold.load(), 0);
    const uint64_t after = frames.next_serial.load();
    wait_until([&] { return frames.next_serial.load() > after; });
    stop.store(true);
    housekeeping.join();
    frame_slot* s = frames.take_newest(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 640);
    EXPECT_EQ(s->height, 480);
}

TEST_F(frames_test, a_process_end_before_the_first_rendering_pass_stops_the_wait_for_the_hold) {
    // The housekeeping thread is already waiting for the program thread's stop, so no
    // rendering pass will ever answer the hold.
    renderer_running.store(true);
    stop_requested.store(1);
    // With stop_requested set, the wait for the hold gives up and the thread is parked, so the
    // mode 0 page stays.
    EXPECT_EQ(run_until_stopped([] { set_screen_mode(12, 0, 0, 0, 0, 1); }), headless_exit::parked);
    EXPECT_EQ(stop_acknowledged.load() & program_thread_ack, program_thread_ack);
    EXPECT_EQ(render_hold.load(), 0) << "no hold is left behind";
    EXPECT_EQ(display_page()->mode, 0) << "the page was not replaced";
}

// A pass over an unchanged page leaves next_serial where it was; changing only the last pixel is
// enough for the next pass to make one frame, whose last pixel is colour 15.
TEST_F(frames_test, a_page_that_has_not_changed_makes_no_new_frame) {
    set_screen_mode(12, 0, 0, 0, 0, 1);
    rendering_pass();
    ASSERT_NE(frames.take_newest(0), nullptr);
    const uint64_t serial = frames.next_serial.load();
    rendering_pass();
    EXPECT_EQ(frames.next_serial.load(), serial) << "the same picture again";
    set_pixel(639, 479, 15);  // the very last pixel
    rendering_pass();
    EXPECT_EQ(frames.next_serial.load(), serial + 1);
    frame_slot* s = frames.take_newest(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixels.back(), vga_palette[15]);
}

// A host that counts the housekeeping thread's passes by their 16 ms sleeps, and the end's
// waits by the 16 ms sleeps that come once stop_requested is set.
class pass_host final : public screen_host {
public:
    // passes counts the 16 ms sleeps before stop_requested is set, and end_sleeps counts those
    // after.
    std::atomic<int> passes{0};
    std::atomic<int> end_sleeps{0};
    int end_after_pass = 0;  // end_requested is set in that pass's sleep
    box_answer message_box(const std::string&, const std::string&, box_buttons) override { return box_answer::yes; }
    // The sleeps drive the test: each one is counted, the page changes in pass 3, and
    // end_requested is set in pass end_after_pass.
    void sleep_ms(int ms) override {
        if (ms == 16 && stop_requested.load()) {
            ++end_sleeps;
        } else if (ms == 16) {
            ++passes;
            // The page changes in pass 3, so the frame of pass 4 is a new picture.
            if (passes.load() == 3) set_pixel(34, 1, 9);
            if (passes.load() == end_after_pass) end_requested.store(1);
        }
        std::this_thread::yield();
    }
    // Carries the code out of the noreturn host calls; -1 marks a park instead of a process end.
    struct ended {
        int code;
    };
    [[noreturn]] void park_program_thread() override { throw ended{-1}; }
    [[noreturn]] void end_process(int code) override { throw ended{code}; }
};

class housekeeping_test : public frames_test {
protected:
    pass_host h;
    void SetUp() override {
        frames_test::SetUp();
        set_host(&h);
    }
    void TearDown() override { set_host(nullptr); }
    // Returns the code thrown, or -2 if f returned normally.
    static int run_to_end(void (*f)()) {
        try {
            f();
        } catch (const pass_host::ended& e) {
            return e.code;
        }
        return -2;
    }
};

// Both acknowledgements are set beforehand, so the end waits for no thread. Five passes run,
// frames come only from passes 2 and 4 (next_serial 3), and the end sets stop_requested and
// event_pending before exiting with code 0.
TEST_F(housekeeping_test, renders_every_second_pass_and_ends_after_the_end_request) {
    set_screen_mode(12, 0, 0, 0, 0, 1);
    stop_acknowledged.store(program_thread_ack | timer_thread_ack);
    h.end_after_pass = 5;
    EXPECT_EQ(run_to_end(housekeeping_thread_main), 0);
    EXPECT_EQ(h.passes.load(), 5);
    EXPECT_EQ(frames.next_serial.load(), 3u) << "frames in passes 2 and 4";
    EXPECT_EQ(stop_requested.load(), 1);
    EXPECT_NE(event_pending.load(), 0);
}

// close_requested is handled before the first 16 ms sleep, so no pass is counted and the process
// ends with code 0 after setting stop_requested.
TEST_F(housekeeping_test, the_close_button_is_seen_at_the_top_of_a_pass) {
    stop_acknowledged.store(program_thread_ack | timer_thread_ack);
    close_requested.store(1);
    EXPECT_EQ(run_to_end(housekeeping_thread_main), 0);
    EXPECT_EQ(h.passes.load(), 0);
    EXPECT_EQ(stop_requested.load(), 1);
}

// process_end keeps sleeping until both acknowledgement bits are set: with only the program bit it
// sleeps at least three more times, and it ends with code 0 only after timer_thread_main has run.
TEST_F(housekeeping_test, the_end_waits_for_the_program_and_the_timer_thread) {
    std::atomic<int> code{-3};
    std::thread housekeeping([&] { code = run_to_end(process_end); });
    // The stop is set before the event flag, so that an event check that sees the flag
    // also sees the stop; the flag follows at once.
    wait_until([] { return stop_requested.load() != 0; });
    wait_until([] { return event_pending.load() != 0; });
    wait_until([&] { return h.end_sleeps.load() >= 3; });
    // Sets only the program thread's bit, leaving the timer bit clear.
    stop_acknowledged.fetch_or(program_thread_ack);
    const int sleeps = h.end_sleeps.load();
    wait_until([&] { return h.end_sleeps.load() >= sleeps + 3; });
    EXPECT_EQ(code.load(), -3) << "ended before the timer thread acknowledged";
    std::thread timer(timer_thread_main);  // sees stop_requested and acknowledges
    timer.join();
    housekeeping.join();
    EXPECT_EQ(code.load(), 0);
    EXPECT_EQ(stop_acknowledged.load(), program_thread_ack | timer_thread_ack);
}

}  // namespace
