// Bad, extreme and over-long entries through the whole routine, keys typed ahead until the
// buffer is full, and a close at every place where the routine can be stopped: every run
// ends on its own screen or stops cleanly, never hangs, and draws nothing after a stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "page_text.hpp"
#include "screen/core/events.hpp"
#include "screen/core/keyboard.hpp"
#include "screen/core/lines.hpp"
#include "test_routine_support.hpp"

using namespace routine_support;
using page_text::area_is;
using page_text::field;
using page_text::rtrim;
using page_text::text;

namespace {

std::string results(const std::string& m, const std::string& y1, const std::string& y2,
                    const std::string& z = "z =  24", const std::string& p = "p' =  4") {
    return field(p) + field(z) + field(m) + field(y1) + y2;
}

bool shows_wrong_data(const headless_result& r) { return text(r, 15, 30, 46) == "Wrong Data Entry!"; }
bool shows_press_any_key(const headless_result& r) { return text(r, 30, 1, 25) == "Press any key to continue"; }

enum class screen { wrong_data, picture };

struct bad_case {
    const char* name;
    const char* keys;
    screen reached;
    std::string results_row;  // the picture's results line from column 12 (row 3 after the scroll)
};
void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

}  // namespace

// Each entry is followed by one late key: the wrong-data page ends on it, while the
// picture's key wait takes it and the run stops at "Press any key to continue".
class bad_entries : public routine_test, public ::testing::WithParamInterface<bad_case> {};

TEST_P(bad_entries, reach_their_screen_and_wait_for_the_right_number_of_keys) {
    const bad_case c = GetParam();
    const headless_result r = run(c.keys, late("k"));
    ASSERT_NE(r.stop, headless_stop::timed_out);
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_TRUE(shows_press_any_key(r));
    if (c.reached == screen::wrong_data) {
        EXPECT_EQ(r.stop, headless_stop::program_ended);  // one key ends the wrong-data page
        EXPECT_TRUE(shows_wrong_data(r));
        EXPECT_EQ(text(r, 4, 12, 28), "Number of poles: ");  // the entry screen was never cleared
        EXPECT_EQ(r.vars.coil_index, 0.0f);                 // and no coil loop ran
        return;
    }
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);  // the key wait took the key
    EXPECT_FALSE(shows_wrong_data(r));
    EXPECT_EQ(text(r, 27, 16, 67), credit_line);
    if (!c.results_row.empty()) {
        EXPECT_EQ(rtrim(text(r, 3, 12, 80)), c.results_row);
    }
}

INSTANTIATE_TEST_SUITE_P(
    bad_input, bad_entries,
    ::testing::Values(
        // Poles that would keep a loop from ending, and the odd and fractional ones.
        bad_case{"zero_poles", "0\r24\r1\r", screen::wrong_data, ""},
        bad_case{"minus_zero_poles", "-0\r24\r1\r", screen::wrong_data, ""},
        bad_case{"negative_zero_poles", "-0.0\r24\r1\r", screen::wrong_data, ""},
        bad_case{"all_entries_empty", "\r\r\r", screen::wrong_data, ""},
        bad_case{"three_poles", "3\r24\r1\r", screen::wrong_data, ""},
        bad_case{"poles_above_2_to_24", "16777218\r24\r1\r", screen::wrong_data, ""},
        bad_case{"infinite_poles", "3.4028236e38\r24\r1\r", screen::wrong_data, ""},
        // Slots.
        bad_case{"fractional_slots", "4\r24.5\r1\r", screen::wrong_data, ""},
        bad_case{"odd_slots", "4\r25\r1\r", screen::wrong_data, ""},
        bad_case{"smallest_single_slots", "4\r1.4e-45\r1\r", screen::wrong_data, ""},
        bad_case{"slots_1e30", "4\r1e30\r1\r", screen::wrong_data, ""},
        bad_case{"slots_above_2_to_24", "4\r16777218\r1\r", screen::wrong_data, ""},
        bad_case{"slots_2_to_64_in_hex", "4\r&HFFFFFFFFFFFFFFFF\r1\r", screen::wrong_data, ""},
        bad_case{"minus_infinite_slots", "4\r-3.4028236e38\r1\r", screen::wrong_data, ""},
        // Counts that pass the check, however strange the winding.
        bad_case{"zero_slots", "4\r0\r1\r", screen::picture, results("m =  1", "y1 =  1", "y2 = -1", "z =  0")},
        bad_case{"negative_zero_slots", "4\r-0.0\r1\r", screen::picture, ""},
        bad_case{"negative_slots", "4\r-24\r1\r", screen::picture, results("m =  1", "y1 = -5", "y2 = -7", "z = -24")},
        bad_case{"negative_poles", "-4\r24\r1\r", screen::picture, results("m =  1", "y1 = -5", "y2 = -7", "z =  24", "p' = -4")},
        bad_case{"slots_minus_2_to_24", "4\r-16777216\r1\r", screen::picture, ""},
        bad_case{"poles_minus_2_to_24", "-16777216\r24\r1\r", screen::picture, ""},
        bad_case{"slots_in_hex", "4\r&H18\r1\r", screen::picture, results("m =  1", "y1 =  7", "y2 =  5")},
        // The multiplex is never checked: zero, negative, fractional, huge and infinite.
        bad_case{"zero_multiplex", "4\r24\r0\r", screen::picture, results("m =  0", "y1 =  7", "y2 =  7")},
        bad_case{"negative_multiplex", "4\r24\r-2\r", screen::picture, results("m = -2", "y1 =  7", "y2 =  11")},
        bad_case{"fractional_multiplex", "4\r24\r0.25\r", screen::picture, results("m =  .25", "y1 =  7", "y2 =  6.5")},
        bad_case{"multiplex_1e38", "4\r24\r1e38\r", screen::picture, results("m =  1E+38", "y1 =  7", "y2 = -2E+38")},
        bad_case{"infinite_multiplex", "4\r24\r3.4028236e38\r", screen::picture, results("m =  Inf", "y1 =  7", "y2 = -Inf")},
        bad_case{"minus_infinite_multiplex", "4\r24\r-3.4028236e38\r", screen::picture,
                 results("m = -Inf", "y1 =  7", "y2 =  Inf")}),
    [](const ::testing::TestParamInfo<bad_case>& info) { return std::string(info.param.name); });

using bad_input_extremes = routine_test;

TEST_F(bad_input_extremes, reach_the_variables_as_the_entry_gives_them) {
    headless_result r = run("4\r-3.4028236e38\r1\r");
    EXPECT_EQ(r.vars.slot_count, -INFINITY);

    fresh_screen_layer();
    r = run("-0.0\r24\r1\r");
    EXPECT_EQ(r.vars.pole_count, 0.0f);
    EXPECT_TRUE(std::signbit(r.vars.pole_count));
    EXPECT_EQ(r.vars.back_pitch, -INFINITY);  // 12 / 2 / -0

    fresh_screen_layer();
    r = run("4\r24\r3.4028236e38\r");
    EXPECT_EQ(r.vars.multiplex, INFINITY);
    EXPECT_EQ(r.vars.resultant_pitch, INFINITY);
    EXPECT_EQ(r.vars.front_pitch, -INFINITY);
    EXPECT_EQ(r.vars.front_dash_dx, -INFINITY);  // the front dashes have no pixel and draw nothing
}

// 300 keys in one entry: the line keeps what the rules allow (never near 255 characters)
// and the routine goes on with that value.
struct long_case {
    const char* name;
    std::string keys;
    screen reached;
    float value;                  // what the long entry stores
    float winding_variables::*variable;
};
void PrintTo(const long_case& c, std::ostream* os) { *os << c.name; }

std::string cycle_of_digits(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('1' + i % 9);
    return s;
}

class long_entries : public routine_test, public ::testing::WithParamInterface<long_case> {};

TEST_P(long_entries, keep_what_the_rules_allow_and_the_routine_goes_on) {
    const long_case c = GetParam();
    const headless_result r = run(c.keys);
    ASSERT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(r.vars.*c.variable, c.value);
    EXPECT_EQ(shows_wrong_data(r), c.reached == screen::wrong_data);
    if (c.reached == screen::picture) {
        EXPECT_EQ(text(r, 27, 16, 67), credit_line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    bad_input, long_entries,
    ::testing::Values(
        // W may reach 39 when the first digit is below 3: thirty-nine ones stay.
        long_case{"poles_of_300_ones", std::string(300, '1') + "\r24\r1\r", screen::wrong_data,
                  std::strtof(std::string(39, '1').c_str(), nullptr), &winding_variables::pole_count},
        // Nines stop one digit earlier.
        long_case{"slots_of_300_nines", "4\r" + std::string(300, '9') + "\r1\r", screen::wrong_data,
                  std::strtof(std::string(38, '9').c_str(), nullptr), &winding_variables::slot_count},
        // A fraction keeps eight significant digits.
        long_case{"multiplex_of_300_fraction_keys", "4\r24\r0." + cycle_of_digits(298) + "\r", screen::picture,
                  0.12345678f, &winding_variables::multiplex},
        // Only keys the rules allow stay: the letters, blanks, second points and signs go.
        long_case{"multiplex_of_300_mixed_keys",
                  "4\r24\r" + [] {
                      std::string s;
                      while (s.size() < 300) s += "2x .+-";
                      return s.substr(0, 300);
                  }() + "\r",
                  screen::picture, 2.2222222f, &winding_variables::multiplex}),
    [](const ::testing::TestParamInfo<long_case>& info) { return std::string(info.param.name); });

namespace {

// The draw_line observer of the runs below; touched by the program thread only, read after
// run_headless has joined it.
struct draw_watch {
    long drawn = 0;
    long stop_at = 0;          // set the stop flags at this line (0: never)
    long drawn_after_stop = 0;
    std::string type_at_first_line;
    int waiting_after_typing = -1;
};
draw_watch watch;

void watch_line(float, float, float, float) {
    ++watch.drawn;
    if (stop_requested.load() != 0) ++watch.drawn_after_stop;
    if (watch.drawn == 1 && !watch.type_at_first_line.empty()) {
        // Typed while the program is busy drawing, as the window thread would pass them.
        for (char c : watch.type_at_first_line) key_pressed_character(static_cast<uint8_t>(c), 0);
        watch.waiting_after_typing = key_buffer.waiting();
    }
    if (watch.drawn == watch.stop_at) {
        // What the process end does after the close button or Ctrl+Break.
        stop_requested.store(1);
        event_pending.store(1);
    }
}

// Runs the routine with `ahead` pressed before it starts, the script `keys`, late
// keys, and `watch` on every line.
headless_result run_watched(const std::string& keys, draw_watch w, const std::string& ahead = "",
                            const std::string& late_keys = "") {
    watch = std::move(w);
    headless_options options;
    options.keys = keys;
    options.timeout_ms = 60000;
    options.routine = [ahead, late_keys] {
        screen_host& headless = host();
        late_key_host between(headless, late_keys, false);
        struct restore {
            screen_host* h;
            ~restore() { set_host(h); }
        } restore_host{&headless};
        set_host(&between);
        for (char c : ahead) key_pressed_character(static_cast<uint8_t>(c), 0);
        draw_line_observer = watch_line;
        winding_main();
    };
    headless_result r = run_headless(options);
    draw_line_observer = nullptr;
    return r;
}

// 4 poles, 24 slots, multiplex 1: 32 coils of 7 solid lines, 11 sweeps of 32 coils of 3
// dashes, 5 dividers of 15 dashes; the statement that draws line n (from 1).
constexpr long solid_lines = 32 * 7, dashed_lines = 11 * 32 * 3, divider_lines = 5 * 15;
int statement_of_line(long n) {
    if (n <= solid_lines) return 41 + static_cast<int>((n - 1) % 7);
    if (n <= solid_lines + dashed_lines) return 61 + static_cast<int>((n - solid_lines - 1) % 3);
    return 69;
}

}  // namespace

using bad_input_typed_ahead = routine_test;

TEST_F(bad_input_typed_ahead, sixteen_keys_before_the_first_entry_keep_fifteen) {
    // The 16th key, a 2, is dropped: the multiplex keeps ten ones.
    const headless_result r = run_watched("\r", {}, "4\r24\r" + std::string(10, '1') + "2");
    ASSERT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(r.vars.pole_count, 4.0f);
    EXPECT_EQ(r.vars.slot_count, 24.0f);
    EXPECT_EQ(r.vars.multiplex, 1111111111.0f);
    EXPECT_EQ(text(r, 27, 16, 67), credit_line);
}

TEST_F(bad_input_typed_ahead, sixteen_keys_during_the_drawing_leave_the_key_wait_then_are_discarded) {
    draw_watch w;
    w.type_at_first_line = "x" + std::string(15, 'y');
    headless_result r = run_watched("4\r24\r1\r", w);
    EXPECT_EQ(watch.waiting_after_typing, 15);
    // The x left the finished picture; the rest were thrown away at the end message.
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_TRUE(shows_press_any_key(r));
    EXPECT_EQ(key_buffer.waiting(), 0);
    EXPECT_EQ(watch.drawn, solid_lines + dashed_lines + divider_lines);

    // One new key at the message ends the program.
    fresh_screen_layer();
    r = run_watched("4\r24\r1\r", w, "", "z");
    EXPECT_EQ(r.stop, headless_stop::program_ended);
}

// A close at every place the routine can be stopped: the run ends as stopped, and the page
// is the one the routine had drawn up to there.
struct close_case {
    const char* name;
    const char* keys;  // typed before the close
};
void PrintTo(const close_case& c, std::ostream* os) { *os << c.name; }

class close_at : public routine_test, public ::testing::WithParamInterface<close_case> {};

TEST_P(close_at, stops_the_routine_with_nothing_drawn_after_it) {
    const close_case c = GetParam();
    const headless_result open = run(c.keys);  // stops where the close would come
    ASSERT_EQ(open.stop, headless_stop::waiting_for_key);

    fresh_screen_layer();
    const headless_result closed = run(c.keys, {false, "", false, true, {}});
    EXPECT_EQ(closed.stop, headless_stop::stopped);
    EXPECT_FALSE(end_requested.load());
    EXPECT_TRUE(closed.pixels == open.pixels);
    EXPECT_EQ(closed.text_row, open.text_row);
    EXPECT_EQ(closed.text_column, open.text_column);
    EXPECT_TRUE(closed.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(bad_input, close_at,
                         ::testing::Values(close_case{"poles_entry", ""}, close_case{"slots_entry", "4\r"},
                                           close_case{"multiplex_entry_half_typed", "4\r24\r1"},
                                           close_case{"long_multiplex_entry", "4\r24\r0.123456789123456789"},
                                           close_case{"key_wait", "4\r24\r1\r"},
                                           close_case{"key_wait_of_a_huge_multiplex", "4\r24\r3.4028236e38\r"},
                                           close_case{"press_any_key", "4\r24\r1\rx"},
                                           close_case{"wrong_data_end", "4\r25\r1\r"},
                                           close_case{"wrong_data_end_of_zero_poles", "0\r24\r1\r"}),
                         [](const ::testing::TestParamInfo<close_case>& info) { return std::string(info.param.name); });

class close_while_drawing : public routine_test, public ::testing::WithParamInterface<long> {};

TEST_P(close_while_drawing, stops_after_the_statement_that_drew_the_line) {
    const long n = GetParam();
    draw_watch w;
    w.stop_at = n;
    const headless_result r = run_watched("4\r24\r1\r", w);
    EXPECT_EQ(r.stop, headless_stop::stopped);
    EXPECT_EQ(watch.drawn, n);
    EXPECT_EQ(watch.drawn_after_stop, 0);
    // Only the flag set with the stop made the routine look: one event check, after the line.
    EXPECT_EQ(r.event_trace, std::vector<int>{statement_of_line(n)});
    // Neither the results line nor the credit lines nor the end message came.
    EXPECT_TRUE(area_is(r, 0, 0, 639, 95, 0));
    EXPECT_TRUE(area_is(r, 0, 400, 639, 479, 0));
}

INSTANTIATE_TEST_SUITE_P(bad_input, close_while_drawing,
                         ::testing::Values(1L, 7L, 100L, solid_lines, solid_lines + 1, 700L, solid_lines + dashed_lines,
                                           solid_lines + dashed_lines + 1,
                                           solid_lines + dashed_lines + divider_lines),
                         [](const ::testing::TestParamInfo<long>& info) { return "line_" + std::to_string(info.param); });
