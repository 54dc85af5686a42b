// The event check (pause, stop, the error box), key polling, text comparison, the window
// settings, the program's end, and the headless runner that the other tests stand on.
#include <gtest/gtest.h>

#include <png.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "page_text.hpp"
#include "screen/core/errors.hpp"
#include "screen/core/events.hpp"
#include "screen/core/keyboard.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"
#include "screen/headless/headless.hpp"

namespace {

// Builds the string from the length field instead of stopping at a zero byte, so texts that hold 0
// bytes compare in full.
std::string bytes_of(text_ref t) { return std::string(reinterpret_cast<const char*>(t->bytes), t->length); }
// Makes a temporary text whose length is narrowed to 32 bits; a test that takes temp_string_mark
// first can release it again.
text_ref text(const std::string& s) { return temp_string_copy(s.data(), static_cast<uint32_t>(s.size())); }
// Selects mode 12, which the runner test below checks as a 640 by 480 page.
void select_mode_12() { set_screen_mode(12, 0, 0, 0, 0, 1); }

// Waits (without any time limit of its own; ctest's timeout guards it) until cond holds.
template <class F>
void wait_until(F cond) {
    while (!cond()) std::this_thread::yield();
}

// Each test here, and each one in the derived fixtures, starts from fresh_screen_layer, so flags
// such as event_pending, stop_requested, stop_acknowledged and end_requested, and the headless
// record, do not carry over from an earlier test.
class events_test : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen_layer(); }
};

// With only event_pending set, check_events clears the flag, records statement 41 in the trace and
// opens no box.
TEST_F(events_test, check_events_clears_the_flag_and_returns) {
    event_pending.store(1);
    check_events(41);
    EXPECT_EQ(event_pending.load(), 0);
    EXPECT_EQ(headless_record().event_trace, std::vector<int>{41});
    EXPECT_TRUE(headless_record().boxes.empty());
}

// check_events does not return while pause_requested is set, so it runs on a second thread and the
// test thread clears the flag.
TEST_F(events_test, pause_holds_the_check_until_another_thread_clears_it) {
    pause_requested.store(1);
    std::atomic<bool> returned{false};
    std::thread program([&] {
        check_events(61);
        returned.store(true);
    });
    // Several rounds of the pause loop's sleep have passed and it still holds.
    wait_until([] { return headless_record().sleeps >= 20; });
    // After at least 20 recorded sleeps the call still has not returned, so it is inside its pause
    // loop and not merely slow to start.
    EXPECT_FALSE(returned.load());
    // Clearing the flag ends the loop, and join then waits for check_events to return.
    pause_requested.store(0);  // the next key press, on the window thread
    program.join();
    EXPECT_TRUE(returned.load());
    // A pause that ends normally leaves stop_acknowledged at 0, unlike a stop.
    EXPECT_EQ(stop_acknowledged.load(), 0u);
}

// A stop set while paused must also leave the pause loop; run_until_stopped reports parked when
// the thread was stopped instead of returning.
TEST_F(events_test, a_stop_during_a_pause_stops_the_thread) {
    pause_requested.store(1);
    std::atomic<headless_exit> how{headless_exit::returned};
    // how is atomic because the program thread writes it and the test thread reads it after join.
    std::thread program([&] { how = run_until_stopped([] { check_events(61); }); });
    wait_until([] { return headless_record().sleeps >= 5; });
    stop_requested.store(1);
    program.join();
    EXPECT_EQ(how.load(), headless_exit::parked);
    // The mask checks only the program thread's acknowledgement bit.
    EXPECT_EQ(stop_acknowledged.load() & program_thread_ack, program_thread_ack);
}

// With stop set, check_events does not come back to its caller: came_back stays false, the
// acknowledgement is exactly the program-thread bit, and end_requested stays 0 because a stop is
// not the program's end.
TEST_F(events_test, stop_unwinds_the_program_thread_and_acknowledges) {
    stop_requested.store(1);
    event_pending.store(1);
    bool came_back = false;
    EXPECT_EQ(run_until_stopped([&] {
                  check_events(5);
                  came_back = true;
              }),
              headless_exit::parked);
    EXPECT_FALSE(came_back);
    EXPECT_EQ(stop_acknowledged.load(), program_thread_ack);
    EXPECT_EQ(end_requested.load(), 0);
}

// One row of the error-box table: error code, the statement number given to check_events, and the
// exact caption and text expected.
struct error_case {
    int32_t code;
    int32_t statement;
    const char* caption;
    const char* text;
};

TEST_F(events_test, a_pending_error_is_reported_with_the_statement_number_and_yes_goes_on) {
    // The third case shows code 7 reported with the text "Unprintable error".
    const error_case cases[] = {
        {5, 41, "Unhandled Error #5", "Line:41\nIllegal function call\nContinue?"},
        {258, 5, "Unhandled Error #258", "Line:5\nInvalid handle\nContinue?"},
        {7, 133, "Unhandled Error #7", "Line:133\nUnprintable error\nContinue?"},
    };
    // raise_error sets event_pending, so the next check_events shows a yes/no box that names the
    // statement; with the box answered yes, the call returns and the error is no longer pending.
    for (const auto& c : cases) {
        // Resets the layer for each case so the record holds exactly this case's single box.
        fresh_screen_layer();
        raise_error(c.code);
        EXPECT_NE(event_pending.load(), 0);
        EXPECT_EQ(run_until_stopped([&] { check_events(c.statement); }), headless_exit::returned);
        const headless_seen seen = headless_record();
        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_EQ(seen.boxes[0].caption, c.caption);
        EXPECT_EQ(seen.boxes[0].text, c.text);
        EXPECT_EQ(seen.boxes[0].buttons, box_buttons::yes_no);
        EXPECT_FALSE(error_pending());
        EXPECT_EQ(end_requested.load(), 0);
    }
}

// Answering No ends the program: run_headless reports program_ended, end_requested becomes 1, and
// the routine does not reach the ADD_FAILURE after check_events.
TEST_F(events_test, no_in_the_error_box_requests_the_end_and_stops) {
    headless_options o;
    o.box_answers = {box_answer::no};
    o.routine = [] {
        raise_error(illegal_function_call);
        // Calls check_events only when event_pending is set, as the routines in the runner tests
        // do.
        if (event_pending.load()) check_events(47);
        ADD_FAILURE() << "the routine went on after No";
    };
    const headless_result r = run_headless(o);
    EXPECT_EQ(r.stop, headless_stop::program_ended);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, "Line:47\nIllegal function call\nContinue?");
    EXPECT_EQ(end_requested.load(), 1);
    EXPECT_EQ(stop_acknowledged.load() & program_thread_ack, program_thread_ack);
}

// With timer_thread_ack already set, the result shows stop_main_thread ORs in its own bit and
// leaves the timer bit as it was.
TEST_F(events_test, stop_main_thread_acknowledges_with_its_bit_only) {
    stop_acknowledged.store(timer_thread_ack);
    EXPECT_EQ(run_until_stopped([] { stop_main_thread(); }), headless_exit::parked);
    EXPECT_EQ(stop_acknowledged.load(), program_thread_ack | timer_thread_ack);
}

// An empty buffer gives a zero-length text before and after. Each of the six keys comes back as
// one byte when its character is nonzero or both bytes are zero, and otherwise as a zero byte
// followed by the scan code, e.g. (0, 72) gives "\0\x48".
TEST_F(events_test, poll_key_gives_one_or_two_bytes_or_the_empty_text) {
    EXPECT_EQ(poll_key()->length, 0u);
    struct poll_case { uint8_t character, scan; std::string text; };
    const poll_case cases[] = {
        {'a', 0x1E, "a"},
        {0, 72, std::string("\0\x48", 2)},  // Up
        {13, 0x1C, "\r"},
        {0, 0, std::string(1, '\0')},     // both bytes 0: one byte
        {0xE9, 0, "\xE9"},
        {0, 0x03, std::string("\0\x03", 2)},  // Ctrl+2
    };
    // ASSERT stops the test at once if any of the six keys does not fit in the buffer.
    for (const auto& c : cases) ASSERT_TRUE(key_buffer.push(c.character, c.scan));
    // Taking the mark before polling lets release_temp_strings free every key text in one call.
    const uint32_t mark = temp_string_mark();
    for (const auto& c : cases) {
        text_ref t = poll_key();
        EXPECT_TRUE(t->temporary);
        EXPECT_EQ(bytes_of(t), c.text);
    }
    EXPECT_EQ(poll_key()->length, 0u);
    release_temp_strings(mark, 0);
    // After the release the count is 2, the same figure the end_program test expects, so no key
    // text was kept past the mark.
    EXPECT_EQ(live_text_count(), 2u) << "the key texts are temporaries";
}

// With an error pending, poll_key still sleeps once per call (sleeps + 1) but leaves the Up key in
// the buffer; once the error is cleared, the same key comes back as a zero byte and scan 0x48.
TEST_F(events_test, poll_key_yields_each_call_and_looks_at_no_key_while_an_error_is_pending) {
    key_pressed_special(special_key::up, 0);
    raise_error(illegal_function_call);
    const long sleeps = headless_record().sleeps;
    EXPECT_EQ(poll_key()->length, 0u);
    EXPECT_EQ(headless_record().sleeps, sleeps + 1);
    EXPECT_EQ(key_buffer.waiting(), 1);
    clear_pending_error();
    EXPECT_EQ(bytes_of(poll_key()), std::string("\0\x48", 2));
}

// Returns -1 for equal and 0 for unequal. The comparison is case-sensitive and covers length as
// well as bytes, so "ab" and "a" differ, one zero byte differs from the empty text, and two-byte
// key texts are compared past their leading zero.
TEST_F(events_test, strings_equal_compares_length_and_every_byte) {
    struct eq_case { std::string a, b; int32_t result; };
    const eq_case cases[] = {
        {"", "", -1},
        {"a", "A", 0},
        {"a", "a", -1},
        {"ab", "a", 0},
        {std::string(1, '\0'), "", 0},
        {std::string("\0\x48", 2), std::string("\0\x48", 2), -1},
        {std::string("\0\x48", 2), std::string("\0\x50", 2), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(strings_equal(text(c.a), text(c.b)), c.result) << c.a << " / " << c.b;
    // The empty text and an empty literal are equal, whichever objects stand behind them.
    EXPECT_EQ(strings_equal(empty_text(), string_from_literal("", 0)), -1);
}

// Before any set, the title reads back empty; each accepted set counts as one title change in the
// record.
TEST_F(events_test, window_title_is_a_copy_up_to_the_first_zero_byte) {
    EXPECT_EQ(window_title(), "");
    std::string literal = "DC MOTOR WINDINGS";
    text_ref t = text(literal);
    set_window_title(t);
    // Writing into the source text after the call leaves the title as it was, so set_window_title
    // keeps its own copy.
    t->bytes[0] = 'X';  // the title is a copy
    EXPECT_EQ(window_title(), "DC MOTOR WINDINGS");
    EXPECT_EQ(headless_record().title_changes, 1);
    // A title with an embedded zero byte is cut there: "AB\0CD" gives "AB".
    set_window_title(text(std::string("AB\0CD", 5)));
    EXPECT_EQ(window_title(), "AB");
}

// With an error pending the second set is ignored and not counted, so the title and the change
// count stay as the first call left them.
TEST_F(events_test, window_title_is_left_alone_while_an_error_is_pending) {
    set_window_title(text("first"));
    raise_error(illegal_function_call);
    set_window_title(text("second"));
    EXPECT_EQ(window_title(), "first");
    EXPECT_EQ(headless_record().title_changes, 1);
}

// The window thread may only see the empty title or one of the two whole titles, so a torn or
// mixed string fails the check; 2000 alternating sets give the reader many chances to overlap a
// change.
TEST_F(events_test, window_title_can_be_read_by_the_window_thread_while_it_changes) {
    std::atomic<bool> done{false};
    std::thread window([&] {
        while (!done.load()) {
            const std::string s = window_title();
            EXPECT_TRUE(s.empty() || s == "one title" || s == "another title") << s;
        }
    });
    for (int i = 0; i < 2000; ++i) set_window_title(text(i % 2 ? "one title" : "another title"));
    done.store(true);
    window.join();
}

// The defaults are resizing allowed (1) and scaling 0. A resizing argument of 0 keeps the current
// permission, 1 allows and 2 forbids, and scaling 7 is ignored, so the last step leaves 1 and 2 as
// they were.
TEST_F(events_test, resize_mode_zero_leaves_resizing_and_scaling_is_set) {
    EXPECT_EQ(resizing_allowed.load(), 1);
    EXPECT_EQ(scaling_mode.load(), 0);
    struct resize_case { int32_t resizing, scaling, allowed_after, scaling_after; };
    const resize_case steps[] = {
        {0, 2, 1, 2},  // what the program does
        {2, 1, 0, 1},
        {0, 0, 0, 0},
        {1, 2, 1, 2},
        {0, 7, 1, 2},  // an unknown scaling mode is not taken
    };
    for (const auto& s : steps) {
        set_resize_mode(s.resizing, s.scaling);
        EXPECT_EQ(resizing_allowed.load(), s.allowed_after) << s.resizing << "," << s.scaling;
        EXPECT_EQ(scaling_mode.load(), s.scaling_after) << s.resizing << "," << s.scaling;
    }
}

// A host whose sleeps stand for time passing at "Press any key to continue": the user
// types on the given sleep of 100 ms, or the window is closed then.
class end_host final : public screen_host {
public:
    // Number of the 100 ms sleep, counting from 1, on which the key or the stop happens; 0 never
    // matches because waits is incremented before the comparison.
    int key_on_wait = 0;
    bool close_instead = false;
    int waits = 0;
    box_answer message_box(const std::string&, const std::string&, box_buttons) override { return box_answer::yes; }
    void sleep_ms(int ms) override {
        // Only 100 ms sleeps count as the end's wait; sleeps of other lengths pass straight
        // through.
        if (ms != 100) return;
        if (++waits != key_on_wait) return;
        // close_instead stands for closing the window: it sets stop_requested instead of typing a
        // key.
        if (close_instead)
            stop_requested.store(1);
        else
            key_pressed_character('q', 0);
    }
    // Thrown from park_program_thread so that run_end can get out of end_program, which the
    // noreturn host call would otherwise never leave.
    struct parked {};
    [[noreturn]] void park_program_thread() override { throw parked{}; }
    // Throws so that a program-thread call to end_process fails the test.
    [[noreturn]] void end_process(int) override { throw std::logic_error("end_process from the program thread"); }
};

// Installs end_host with set_host after selecting mode 12, and TearDown sets the host back to
// nullptr.
class end_program_test : public events_test {
protected:
    end_host h;
    void SetUp() override {
        events_test::SetUp();
        select_mode_12();
        set_host(&h);
    }
    void TearDown() override { set_host(nullptr); }
    // Returns true when end_program parked the thread and false if it returned; a logic_error from
    // end_process propagates and fails the test.
    bool run_end() {
        try {
            end_program();
        } catch (const end_host::parked&) {
            return true;
        }
        return false;
    }
};

// The three keys typed before end_program are discarded, so only the key pushed during the second
// 100 ms sleep ends the wait; the end request and the program acknowledgement follow, and the
// buffer is empty.
TEST_F(end_program_test, typed_ahead_keys_are_discarded_and_a_new_key_ends) {
    for (char c : std::string("abc")) key_pressed_character(static_cast<uint8_t>(c), 0);
    h.key_on_wait = 2;
    ASSERT_TRUE(run_end());
    EXPECT_EQ(h.waits, 2) << "the keys typed before the message did not end the wait";
    EXPECT_EQ(end_requested.load(), 1);
    EXPECT_EQ(stop_acknowledged.load(), program_thread_ack);
    EXPECT_EQ(key_buffer.waiting(), 0);
}

// A close during the third wait parks the thread with its acknowledgement but without
// end_requested.
TEST_F(end_program_test, a_stop_during_the_wait_stops_without_the_end_request) {
    h.key_on_wait = 3;
    h.close_instead = true;
    ASSERT_TRUE(run_end());
    EXPECT_EQ(h.waits, 3);
    EXPECT_EQ(end_requested.load(), 0);
    EXPECT_EQ(stop_acknowledged.load(), program_thread_ack);
}

// The message goes at row 30, column 1, and the 55 columns after its 25 characters are blanked
// over the '#' row. Row 5 is untouched, and the cursor is left at 30,26, just after the message.
TEST_F(events_test, end_program_writes_its_message_on_row_30_over_whatever_stood_there) {
    headless_options o;
    o.keys = "xyz";  // typed before the message: discarded, so the run stops at the wait
    o.routine = [] {
        const uint32_t mark = temp_string_mark();
        select_mode_12();
        locate_text_cursor(30, 1, 0, 0, 0, 3);
        print_string(text(std::string(80, '#')), 0);
        locate_text_cursor(5, 7, 0, 0, 0, 3);
        print_string(text("kept"), 0);
        // Releases the printed texts so live_text_count can be compared with 2 after the run.
        release_temp_strings(mark, 0);
        end_program();
    };
    const headless_result r = run_headless(o);
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(page_text::text(r, 30, 1, 25), "Press any key to continue");
    EXPECT_EQ(page_text::text(r, 30, 26, 80), std::string(55, ' '));
    EXPECT_EQ(page_text::text(r, 5, 7, 10), "kept");
    EXPECT_EQ(r.text_row, 30);
    EXPECT_EQ(r.text_column, 26);
    EXPECT_EQ(live_text_count(), 2u);
}

// The headless runner.

TEST_F(events_test, runner_types_every_scripted_key_in_order_as_room_allows) {
    // got collects each nonempty key text; the endless loop is left only when the runner stops the
    // routine at the wait for more keys.
    std::vector<std::string> got;
    headless_options o;
    // 26 letters and Enter, 27 keys in all.
    o.keys = "abcdefghijklmnopqrstuvwxyz\r";  // more than the buffer holds at once
    o.routine = [&] {
        for (;;) {
            const uint32_t mark = temp_string_mark();
            text_ref t = poll_key();
            if (t->length) got.push_back(bytes_of(t));
            release_temp_strings(mark, 0);
        }
    };
    const headless_result r = run_headless(o);
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    // All 27 keys arrive in order, none is lost while the buffer was full, and none is left over.
    ASSERT_EQ(got.size(), 27u);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(got[i], std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(got[26], "\r");
    EXPECT_EQ(r.keys_left, 0u);
}

// Calling host().before_poll() is enough to put the scripted Enter into key_buffer, as character
// 13 with scan 0x1C.
TEST_F(events_test, runner_gives_enter_its_scan_code) {
    headless_options o;
    o.keys = "\r";
    uint8_t character = 0, scan = 0;
    o.routine = [&] {
        host().before_poll();
        key_buffer.pop(character, scan);
    };
    EXPECT_EQ(run_headless(o).stop, headless_stop::returned);
    EXPECT_EQ(character, 13);
    EXPECT_EQ(scan, 0x1C);
}

// With trace_events set, every one of the five guarded checks runs, so event_pending was set
// before each, and the trace lists the five numbers in order.
TEST_F(events_test, runner_traces_every_event_test_when_asked) {
    headless_options o;
    o.trace_events = true;
    o.routine = [] {
        for (int n : {2, 3, 5, 9, 12})
            if (event_pending.load()) check_events(n);
    };
    const headless_result r = run_headless(o);
    EXPECT_EQ(r.stop, headless_stop::returned);
    EXPECT_EQ(r.event_trace, (std::vector<int>{2, 3, 5, 9, 12}));
}

// A routine that never waits ends by timeout after 50 ms; the runner then stops it at a
// check_events, which acknowledges with the program-thread bit.
TEST_F(events_test, runner_gives_up_on_a_routine_that_never_waits_and_stops_it_at_an_event_test) {
    headless_options o;
    o.timeout_ms = 50;
    std::atomic<long> statements{0};
    o.routine = [&] {
        for (;;) {
            statements.fetch_add(1);
            if (event_pending.load()) check_events(67);
        }
    };
    const headless_result r = run_headless(o);
    EXPECT_EQ(r.stop, headless_stop::timed_out);
    EXPECT_EQ(stop_acknowledged.load(), program_thread_ack);
    EXPECT_GT(statements.load(), 0);
}

// With an error pending, poll_key reads no key, so the runner treats the routine as waiting for a
// key and stops it while the "7" is still buffered.
TEST_F(events_test, runner_stops_a_routine_that_polls_while_an_error_is_pending) {
    headless_options o;
    o.keys = "7";
    o.routine = [] {
        raise_error(illegal_function_call);
        for (;;) {
            const uint32_t mark = temp_string_mark();
            poll_key();
            release_temp_strings(mark, 0);
        }
    };
    const headless_result r = run_headless(o);
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(key_buffer.waiting(), 1) << "the key stays in the buffer";
}

// A stop the routine sets itself, without the end request, is reported as stopped, not
// program_ended.
TEST_F(events_test, runner_reports_a_stop_that_is_not_the_end) {
    headless_options o;
    o.routine = [] {
        stop_requested.store(1);
        check_events(16);
    };
    EXPECT_EQ(run_headless(o).stop, headless_stop::stopped);
}

// The first run leaves a mode 12 page with one pixel set, a buffered key and end_requested set;
// the second run, with an empty routine, must see none of it.
TEST_F(events_test, runner_starts_each_run_from_a_fresh_layer_and_copies_the_page) {
    headless_options o;
    o.routine = [] {
        select_mode_12();
        set_pixel(3, 2, 14);
        key_buffer.push('k', 0x25);
        end_requested.store(1);
    };
    headless_result r = run_headless(o);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(r.pixels[2 * 640 + 3], 14);
    EXPECT_EQ(r.palette.size(), 16u);
    EXPECT_EQ(r.palette[14], 0xFFFFFF55u);

    o.routine = [] {};
    r = run_headless(o);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 400) << "the start-up page again";
    EXPECT_EQ(r.pixels[2 * 640 + 3], 0);
    EXPECT_EQ(end_requested.load(), 0);
    EXPECT_EQ(key_buffer.waiting(), 0);
}

TEST_F(events_test, runner_escapes) {
    struct escape_case { std::string in, out; };
    const escape_case cases[] = {
        {"4\\r24\\r1\\r", "4\r24\r1\r"},
        {"\\b\\t", "\b\t"},
        {"a\\\\b", "a\\b"},
        {"\\x", "\\x"},  // no escape: the backslash key, then x
        {"end\\", "end\\"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(unescape_keys(c.in), c.out) << c.in;
}

// Every byte from 0 to 255 maps to a stored key carrying that character; control bytes take the
// scan code of the matching key pressed with Ctrl, 127 takes the scan code of character 8, and 0
// gets scan 0x03.
TEST_F(events_test, the_runner_types_every_byte_as_the_key_that_gives_it) {
    for (int b = 0; b < 256; ++b) {
        const bios_key k = key_for_byte(static_cast<uint8_t>(b));
        EXPECT_TRUE(k.stored) << b;
        EXPECT_EQ(k.character, b) << b;
    }
    // Control codes come with the scan code of the key pressed with Ctrl.
    EXPECT_EQ(key_for_byte(26).scan, translate_character_key('z', mod_ctrl).scan);
    EXPECT_EQ(key_for_byte(127).scan, translate_character_key(8, 0).scan);
    EXPECT_EQ(key_for_byte(0).scan, 0x03);

    // A control code is a key like any other: at the finished picture it leaves it.
    headless_options o;
    // The script ends with the control byte 0x1A; the run still stops at the end wait with every
    // key used and the cursor on row 30.
    o.keys = "4\r24\r1\r\x1a";
    const headless_result r = run_headless(o);
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(r.text_row, 30);
}

// A 3 by 2 page of six colour indexes with the VGA palette; expected_rgb lists the same six pixels
// as RGB triples in row order.
class page_file_test : public events_test {
protected:
    headless_result r;
    std::string path;
    void SetUp() override {
        events_test::SetUp();
        r.width = 3;
        r.height = 2;
        r.pixels = {0, 15, 4, 1, 14, 7};
        r.palette.assign(vga_palette.begin(), vga_palette.end());
    }
    // Removes the file each test wrote; the unwritable test leaves path empty.
    void TearDown() override { std::remove(path.c_str()); }
    static std::vector<uint8_t> expected_rgb() {
        return {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xAA, 0x00, 0x00,
                0x00, 0x00, 0xAA, 0xFF, 0xFF, 0x55, 0xAA, 0xAA, 0xAA};
    }
};

// The PPM is the text header "P6\n3 2\n255\n" followed by 18 bytes, three per pixel.
TEST_F(page_file_test, ppm_is_binary_p6_with_the_vga_colours) {
    path = ::testing::TempDir() + "h4_page.ppm";
    ASSERT_TRUE(write_page_ppm(r, path));
    std::ifstream f(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n3 2\n255\n";
    ASSERT_EQ(all.substr(0, header.size()), header);
    const std::string body = all.substr(header.size());
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.end()), expected_rgb());
}

// Reads the PNG back through libpng's simplified API as 8-bit RGB, where PNG_IMAGE_SIZE gives 3 x
// 2 x 3 = 18 bytes to compare with the same triples.
TEST_F(page_file_test, png_reads_back_to_the_same_colours) {
    path = ::testing::TempDir() + "h4_page.png";
    ASSERT_TRUE(write_page_png(r, path));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // Setting the format after begin_read makes finish_read convert to RGB, whatever format the
    // file stores.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(rgb, expected_rgb());
}

// Both writers return false, without throwing, when the directory does not exist.
TEST_F(page_file_test, unwritable_path_is_reported) {
    EXPECT_FALSE(write_page_ppm(r, "/nonexistent-dir/x.ppm"));
    EXPECT_FALSE(write_page_png(r, "/nonexistent-dir/x.png"));
}

}  // namespace
