// The routine's course: where the event tests fall, the data check with its two jumps,
// the wrong-data page, the key wait and the two ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "page_text.hpp"
#include "screen/core/errors.hpp"
#include "screen/core/events.hpp"
#include "screen/core/text_store.hpp"
#include "test_routine_support.hpp"

using namespace routine_support;
using page_text::text;

namespace {

// Every event test of a normal run with whole-number data, from an independent model of
// the statement table: FOR tests at the top of the passes that run, IF tests only on
// their THEN paths, the label of the key wait once (a key was typed ahead).
std::vector<int> normal_trace(int poles, int slots, int back_pitch) {
    std::vector<int> t = {2, 3, 5, 9, 12, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 38};
    for (int k = -back_pitch; k <= slots; ++k) t.insert(t.end(), {40, 41, 42, 43, 44, 45, 46, 47});
    t.insert(t.end(), {50, 51, 52, 54, 55, 57});
    for (int j = 0; j <= 20; j += 2) {
        t.push_back(59);
        for (int k = -back_pitch; k <= slots; ++k) t.insert(t.end(), {60, 61, 62, 63});
    }
    for (int k = 0; k <= poles; ++k) {
        t.push_back(67);
        for (int j = 0; j <= 14; ++j) t.insert(t.end(), {68, 69});
    }
    for (int n = 74; n <= 83; ++n) t.push_back(n);
    t.insert(t.end(), {87, 88, 89, 91, 92, 93, 96, 97, 98, 99});
    for (int i = 1; i <= slots; ++i) {
        t.insert(t.end(), {101, 106});
        if (i % 2 == 0)
            t.insert(t.end(), {107, 108, 109});
        else
            t.insert(t.end(), {111, 112});
        if (i < 10)
            t.insert(t.end(), {114, 115, 116, 117});
        else
            t.insert(t.end(), {119, 120});
    }
    t.push_back(126);
    return t;
}

const std::vector<int> entry_and_pitches = {2,  3,  5,  9,  12, 15, 16, 17, 18, 19, 20,
                                            21, 24, 25, 26, 27, 28, 29, 30, 31};

std::vector<int> tail_after_pitches(const std::vector<int>& trace) {
    EXPECT_GE(trace.size(), entry_and_pitches.size());
    EXPECT_TRUE(std::equal(entry_and_pitches.begin(), entry_and_pitches.end(), trace.begin()));
    return {trace.begin() + static_cast<long>(entry_and_pitches.size()), trace.end()};
}

}  // namespace

using routine_flow = routine_test;

TEST_F(routine_flow, every_event_test_of_a_normal_run_falls_where_the_statement_table_puts_it) {
    const headless_result r = run("4\r24\r1\rx", traced());
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);  // at "Press any key to continue"
    EXPECT_EQ(r.event_trace, normal_trace(4, 24, 7));

    const auto count = [&](int n) { return std::count(r.event_trace.begin(), r.event_trace.end(), n); };
    EXPECT_EQ(count(40), 32);   // k = -7 .. 24; none at the pass that ends the loop
    EXPECT_EQ(count(59), 11);
    EXPECT_EQ(count(60), 11 * 32);
    EXPECT_EQ(count(67), 5);
    EXPECT_EQ(count(68), 75);
    EXPECT_EQ(count(101), 24);
    EXPECT_EQ(count(107), 12);  // THEN path only: even slot numbers
    EXPECT_EQ(count(111), 12);
    EXPECT_EQ(count(114), 9);   // THEN path only: slot numbers below 10
    EXPECT_EQ(count(34) + count(35) + count(129), 0);
}

TEST_F(routine_flow, a_passing_check_makes_its_first_test_after_the_clearing) {
    const headless_result r = run("4\r24\r1\r", traced());
    const std::vector<int> tail = tail_after_pitches(r.event_trace);
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail[0], 38);
    EXPECT_EQ(tail[1], 40);
}

TEST_F(routine_flow, the_key_wait_tests_at_its_label_and_at_each_jump_back) {
    // No key typed ahead: two empty polls, then a key; a second key ends the program.
    headless_result r = run("4\r24\r1\r", traced("ab"));
    EXPECT_EQ(r.stop, headless_stop::program_ended);
    const std::vector<int> expected_end = {120, 126, 126, 126};
    ASSERT_GE(r.event_trace.size(), expected_end.size());
    EXPECT_TRUE(std::equal(expected_end.begin(), expected_end.end(), r.event_trace.end() - 4));
    EXPECT_EQ(text(r, 30, 1, 25), "Press any key to continue");

    // A key typed while the diagram was drawn ends the wait in its first pass.
    fresh_screen_layer();
    r = run("4\r24\r1\rx", traced("y"));
    EXPECT_EQ(r.stop, headless_stop::program_ended);
    EXPECT_EQ(r.event_trace.back(), 126);
    EXPECT_NE(r.event_trace[r.event_trace.size() - 2], 126);
}

TEST_F(routine_flow, a_close_during_an_entry_stops_before_anything_else_runs) {
    const headless_result r = run("4\r", traced_then_closed());
    EXPECT_EQ(r.stop, headless_stop::stopped);
    EXPECT_EQ(r.event_trace, (std::vector<int>{2, 3, 5, 9, 12, 15, 16, 17, 18}));
    EXPECT_EQ(r.vars.pole_count, 4.0f);
    EXPECT_EQ(r.vars.slot_count, 0.0f);
    EXPECT_EQ(r.vars.coils_per_slot, 0.0f);
}

TEST_F(routine_flow, the_arithmetic_fault_stops_the_program_and_housekeeping_shows_its_box_then_ends_with_0) {
    run("4\r24\r1");  // the routine installs the handler at its start
    EXPECT_EQ(std::signal(SIGFPE, SIG_DFL), &on_float_exception);

    // The handler itself shows nothing (it may have stopped the thread inside the text
    // store or an allocation); it stops the program thread, acknowledged, so that an end
    // asked for meanwhile is not kept waiting.
    fresh_screen_layer();
    EXPECT_EQ(run_until_stopped(show_signalled_critical_error), headless_exit::returned);  // none yet
    EXPECT_EQ(run_until_stopped([] { on_float_exception(SIGFPE); }), headless_exit::parked);
    EXPECT_TRUE(headless_record().boxes.empty());
    EXPECT_EQ(stop_acknowledged.load() & program_thread_ack, program_thread_ack);

    EXPECT_EQ(run_until_stopped(show_signalled_critical_error), headless_exit::process_ended);
    const headless_seen seen = headless_record();
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].caption, "Critical Error");
    EXPECT_EQ(seen.boxes[0].text, "Division by zero");
    EXPECT_EQ(seen.boxes[0].buttons, box_buttons::ok);
    EXPECT_EQ(seen.exit_code, 0);
}

TEST_F(routine_flow, keys_typed_before_the_end_message_do_not_end_the_program) {
    // "x" ends the key wait, "y" is typed before "Press any key to continue" and discarded.
    const headless_result r = run("4\r24\r1\rxy");
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(text(r, 30, 1, 25), "Press any key to continue");
}

TEST_F(routine_flow, the_screen_setup_selects_the_page_then_the_scaling_then_the_title) {
    const headless_result r = run("4\r24\r1", traced());
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(window_title(), "DC MOTOR WINDINGS: ONE LAYER, MULTIPLEX LAP WINDING");
    EXPECT_EQ(scaling_mode.load(), 2);
    EXPECT_EQ(resizing_allowed.load(), 1);
    EXPECT_EQ(r.vars.origin_x, 87.0f);
    EXPECT_EQ(r.vars.origin_y, 70.0f);
    const std::vector<int> start = {2, 3, 5, 9, 12, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(r.event_trace, start);  // still in the entry of statement 21
}

// The data check: which statement jumps, and the event tests on the way to the message.
struct check_case {
    const char* keys;
    int jumps_at;  // 34, 35, or 0 when the check passes
};

class data_check : public routine_test, public ::testing::WithParamInterface<check_case> {};

TEST_P(data_check, sends_unusable_counts_to_the_message_and_lets_the_rest_draw) {
    const check_case c = GetParam();
    const headless_result r = run(c.keys, traced());
    const std::vector<int> tail = tail_after_pitches(r.event_trace);
    if (c.jumps_at == 0) {
        ASSERT_FALSE(tail.empty());
        EXPECT_EQ(tail.front(), 38);
        EXPECT_EQ(std::count(tail.begin(), tail.end(), 129), 0);
        return;
    }
    EXPECT_EQ(tail, (std::vector<int>{c.jumps_at, 129, 130, 131, 133}));
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(text(r, 15, 30, 46), "Wrong Data Entry!");
    EXPECT_EQ(text(r, 30, 1, 25), "Press any key to continue");
}

INSTANTIATE_TEST_SUITE_P(
    routine, data_check,
    ::testing::Values(check_case{"4\r24\r1\r", 0}, check_case{"-4\r-24\r1\r", 0},
                      check_case{"4\r0\r1\r", 0}, check_case{"4\r24\r7.5\r", 0},  // the multiplex is never tested
                      check_case{"4\r25\r1\r", 34}, check_case{"4\r24.5\r1\r", 34},
                      check_case{"3\r24\r1\r", 35}, check_case{"3\r23\r1\r", 34},  // one jump, one message
                      check_case{"5\r24\r1\r", 35},
                      // refused so that no counted loop runs for ever
                      check_case{"0\r24\r1\r", 35}, check_case{"\r24\r1\r", 35}, check_case{"-0.0\r24\r1\r", 35},
                      check_case{"0\r0\r1\r", 35}, check_case{"4\r16777218\r1\r", 34},
                      check_case{"4\r-16777218\r1\r", 34}, check_case{"4\r-3.4028236e38\r1\r", 34},
                      check_case{"4\r3.4028236e38\r1\r", 34}, check_case{"16777218\r24\r1\r", 35},
                      check_case{"-16777218\r24\r1\r", 35}, check_case{"3\r16777218\r1\r", 34}));

using wrong_data_page = routine_test;

TEST_F(wrong_data_page, keeps_the_entries_and_ends_after_one_key) {
    headless_result r = run("4\r25\r1\r");
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    // The entry row stays as typed; the message stands alone on row 15; nothing is drawn.
    EXPECT_EQ(text(r, 4, 12, 69), "Number of poles: 4   Number od slots: z=25  Multiplex: m=1");
    EXPECT_EQ(text(r, 15, 1, 80), std::string(29, ' ') + "Wrong Data Entry!" + std::string(34, ' '));
    EXPECT_EQ(text(r, 30, 1, 80), "Press any key to continue" + std::string(55, ' '));
    for (int row = 1; row <= 29; ++row) {
        if (row == 4 || row == 15) continue;
        EXPECT_EQ(text(r, row, 1, 80), std::string(80, ' ')) << "row " << row;
    }
    EXPECT_EQ(r.vars.coil_index, 0.0f);
    EXPECT_EQ(r.vars.dash_steps, 0.0f);
    EXPECT_EQ(live_text_count(), 2u);  // no text outlived its statement

    fresh_screen_layer();
    r = run("4\r25\r1\r", late("k"));
    EXPECT_EQ(r.stop, headless_stop::program_ended);
}

TEST_F(wrong_data_page, a_key_typed_ahead_does_not_end_it) {
    const headless_result r = run("4\r25\r1\rx");
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
}

using unusual_counts = routine_test;

TEST_F(unusual_counts, zero_slots_run_no_numbering_pass) {
    const headless_result r = run("4\r0\r1\rx", traced());
    EXPECT_EQ(std::count(r.event_trace.begin(), r.event_trace.end(), 101), 0);
    EXPECT_EQ(std::count(r.event_trace.begin(), r.event_trace.end(), 40), 2);  // k = -1 and 0
    const std::vector<int> end = {97, 98, 99, 126};
    EXPECT_TRUE(std::equal(end.begin(), end.end(), r.event_trace.end() - 4));
    EXPECT_EQ(r.vars.slot_number, 1.0f);
}
