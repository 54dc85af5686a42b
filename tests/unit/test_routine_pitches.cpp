// The entries on row 4 and the pitches derived from them, every variable as stored.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "page_text.hpp"
#include "test_routine_support.hpp"

using namespace routine_support;
using page_text::cell_is_glyph;
using page_text::text;

namespace {

struct pitch_case {
    const char* keys;
    float poles, slots, multiplex;
    float pole_pairs, segments, slot_pitch, commutator, resultant, pole_pitch, back, front;
    bool passes;
};

void PrintTo(const pitch_case& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

}  // namespace

class worked_pitches : public routine_test, public ::testing::WithParamInterface<pitch_case> {};

// Each row is run with no late keys, so every run ends at a key wait: the drawing's or the
// wrong-data page's. Every stored value is compared exactly as a float, not within a tolerance.
TEST_P(worked_pitches, are_stored_in_single_precision_as_the_table_gives_them) {
    const pitch_case c = GetParam();
    const headless_result r = run(c.keys);
    const winding_variables& v = r.vars;
    EXPECT_EQ(v.origin_x, 87.0f);
    EXPECT_EQ(v.origin_y, 70.0f);
    EXPECT_EQ(v.pole_count, c.poles);
    EXPECT_EQ(v.pole_pairs, c.pole_pairs);
    EXPECT_EQ(v.slot_count, c.slots);
    EXPECT_EQ(v.multiplex, c.multiplex);
    // No row varies the coils per slot, so every row expects 0.5.
    EXPECT_EQ(v.coils_per_slot, 0.5f);
    EXPECT_EQ(v.segment_count, c.segments);
    EXPECT_EQ(v.slot_pitch_px, c.slot_pitch);
    EXPECT_EQ(v.commutator_pitch, c.commutator);
    EXPECT_EQ(v.resultant_pitch, c.resultant);
    EXPECT_EQ(v.pole_pitch_coils, c.pole_pitch);
    EXPECT_EQ(v.back_pitch, c.back);
    EXPECT_EQ(v.front_pitch, c.front);
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    // A row that fails the check jumps past the drawing, so its loop variables keep their zero
    // starting values.
    if (c.passes) {
        EXPECT_EQ(v.dash_steps, 20.0f);  // the drawing ran
        EXPECT_NE(text(r, 15, 30, 46), "Wrong Data Entry!");
    } else {
        EXPECT_EQ(v.dash_steps, 0.0f);
        EXPECT_EQ(v.coil_index, 0.0f);
        EXPECT_EQ(text(r, 15, 30, 46), "Wrong Data Entry!");
    }
}

// Worked through the first row: 4 poles and 24 slots give 2 pairs, 12 segments, a slot pitch of
// 480 / 24 = 20 px, a resultant pitch of 2 with m = 1, a pole pitch of 3, a back pitch of 2·3 + 1
// = 7 and a front pitch of 7 − 2 = 5. Negative counts and zero slots still pass; zero slots make
// the slot pitch infinite. The last three rows fail: 25 slots leave 12.5 segments, and 3 or 5
// poles leave half a pair.
INSTANTIATE_TEST_SUITE_P(
    routine, worked_pitches,
    ::testing::Values(
        pitch_case{"4\r24\r1\r", 4, 24, 1, 2, 12, 20, 1, 2, 3, 7, 5, true},
        pitch_case{"2\r12\r1\r", 2, 12, 1, 1, 6, 40, 1, 2, 3, 7, 5, true},
        pitch_case{"4\r18\r1\r", 4, 18, 1, 2, 9, 480.0f / 18, 1, 2, 2, 5, 3, true},
        pitch_case{"4\r24\r2\r", 4, 24, 2, 2, 12, 20, 2, 4, 3, 7, 3, true},
        pitch_case{"6\r36\r1\r", 6, 36, 1, 3, 18, 480.0f / 36, 1, 2, 3, 7, 5, true},
        pitch_case{"8\r24\r1\r", 8, 24, 1, 4, 12, 20, 1, 2, 1, 3, 1, true},
        pitch_case{"4\r20\r.5\r", 4, 20, 0.5f, 2, 10, 24, 0.5f, 1, 2, 5, 4, true},
        pitch_case{"4\r4\r1\r", 4, 4, 1, 2, 2, 120, 1, 2, 0, 1, -1, true},
        pitch_case{"-4\r24\r1\r", -4, 24, 1, -2, 12, 20, 1, 2, -3, -5, -7, true},
        pitch_case{"4\r-22\r1\r", 4, -22, 1, 2, -11, 480.0f / -22, 1, 2, -3, -5, -7, true},
        pitch_case{"4\r0\r1\r", 4, 0, 1, 2, 0, INFINITY, 1, 2, 0, 1, -1, true},
        pitch_case{"4\r24\r-1\r", 4, 24, -1, 2, 12, 20, -1, -2, 3, 7, 9, true},
        pitch_case{"4\r25\r1\r", 4, 25, 1, 2, 12.5f, 19.2f, 1, 2, 3, 7, 5, false},
        pitch_case{"3\r24\r1\r", 3, 24, 1, 1.5f, 12, 20, 1, 2, 4, 9, 7, false},
        pitch_case{"5\r24\r1\r", 5, 24, 1, 2.5f, 12, 20, 1, 2, 2, 5, 3, false}));

using pitch_arithmetic = routine_test;

// A multiplex of 2e38 doubled overflows float to infinity, and the front pitch then becomes the
// back pitch minus infinity. No box is shown for this, unlike the arithmetic fault handler's.
TEST_F(pitch_arithmetic, a_huge_multiplex_makes_infinite_pitches_without_a_message) {
    const headless_result r = run("4\r24\r2e38\r");
    EXPECT_EQ(r.vars.resultant_pitch, INFINITY);
    EXPECT_EQ(r.vars.front_pitch, -INFINITY);
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
}

// Zero pairs make the back pitch infinite, and the check then refuses the data.
TEST_F(pitch_arithmetic, an_empty_pole_entry_gives_zero_poles_and_zero_pairs) {
    const headless_result r = run("\r24\r1\r");
    EXPECT_EQ(r.vars.pole_count, 0.0f);
    EXPECT_EQ(r.vars.pole_pairs, 0.0f);
    EXPECT_EQ(r.vars.back_pitch, INFINITY);  // 12 / 2 / 0
    EXPECT_EQ(text(r, 15, 30, 46), "Wrong Data Entry!");
}

using data_entry = routine_test;

// Without the last carriage return, the run stops inside the multiplex entry. The cursor block
// then stands just after its "1".
TEST_F(data_entry, asks_on_row_4_with_each_answer_after_its_prompt) {
    const headless_result r = run("4\r24\r1");  // still in the third entry
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(text(r, 4, 1, 11), std::string(11, ' '));
    EXPECT_EQ(text(r, 4, 12, 28), "Number of poles: ");
    EXPECT_EQ(text(r, 4, 29, 32), "4   ");
    EXPECT_EQ(text(r, 4, 33, 51), "Number od slots: z=");
    EXPECT_EQ(text(r, 4, 52, 55), "24  ");
    EXPECT_EQ(text(r, 4, 56, 69), "Multiplex: m=1");
    EXPECT_TRUE(cell_is_glyph(r, 4, 70, 219));  // the entry's block cursor
    EXPECT_EQ(r.vars.pole_count, 4.0f);
    EXPECT_EQ(r.vars.pole_pairs, 2.0f);
    EXPECT_EQ(r.vars.slot_count, 24.0f);
    EXPECT_EQ(r.vars.multiplex, 1.0f);
}

// The six digits start at column 29, but the slots prompt begins at column 33, so only "4444"
// stays visible. The variable still holds all of 444444. The slot answer is likewise cut to "-123"
// by the multiplex prompt at column 56.
TEST_F(data_entry, a_long_answer_is_covered_by_the_next_prompt_but_kept_whole) {
    const headless_result r = run("444444\r-1234.5\r");
    EXPECT_EQ(text(r, 4, 29, 32), "4444");
    EXPECT_EQ(text(r, 4, 33, 55), "Number od slots: z=-123");
    EXPECT_EQ(text(r, 4, 56, 68), "Multiplex: m=");
    EXPECT_EQ(r.vars.pole_count, 444444.0f);
    EXPECT_EQ(r.vars.pole_pairs, 222222.0f);
    EXPECT_EQ(r.vars.slot_count, -1234.5f);
}

// The answer starts at column 69, so twelve digits fill row 4 up to column 80. The thirteenth
// wraps to column 1 of row 5, with the cursor block at column 2.
TEST_F(data_entry, a_thirteen_character_multiplex_runs_on_to_row_5) {
    const headless_result r = run("4\r25\r1000000000000");
    EXPECT_EQ(text(r, 4, 69, 80), "100000000000");
    EXPECT_EQ(page_text::cell(r, 5, 1), '0');
    EXPECT_TRUE(cell_is_glyph(r, 5, 2, 219));

    fresh_screen_layer();
    // 1e12 multiplex with 25 slots still fails the check on the slot count, so the wrong-data page
    // follows the entry.
    const headless_result done = run("4\r25\r1000000000000\r");
    EXPECT_EQ(done.vars.multiplex, 1e12f);
    EXPECT_EQ(text(done, 5, 1, 2), "0 ");  // the entry stays; the message goes below it
    EXPECT_EQ(text(done, 15, 30, 46), "Wrong Data Entry!");
}
