// The routine's arithmetic on its own: whole-number arguments, INT, and the record of a
// counted loop, at the values where a plausible shortcut would give a different answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "winding/number_model.hpp"

namespace {

// The column of a slot label as statement 106 computes it: the product and the sum with the
// 64-bit significand, then INT.
ext label_column_sum(int slot_number, int slot_count) {
    return (static_cast<ext>(static_cast<float>(slot_number)) - 1) * (60.0L / static_cast<float>(slot_count)) + 11;
}

}  // namespace

TEST(whole_arg, rounds_to_nearest_with_ties_to_even_and_passes_the_low_32_bits) {
    const struct {
        ext x;
        int32_t expected;
    } cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {-3.5L, -4},
        {0.5L, 0},
        {-0.5L, 0},
        {1.5L, 2},
        {70.5L, 70},  // a label column one left of a whole column
        {71.5L, 72},
        {2.5L - 0x1p-62L, 2},
        {2.5L + 0x1p-62L, 3},  // just above the tie, in the 64-bit significand only
        {-1.0L, -1},
        {4294967296.0L + 5, 5},  // 2^32 + 5: only the low 32 bits reach the call
        {2147483648.0L, std::numeric_limits<int32_t>::min()},
        {4294967295.5L, 0},  // rounds up to 2^32, whose low 32 bits are zero
    };
    for (const auto& c : cases) EXPECT_EQ(whole_arg(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(int_of, takes_the_floor_of_the_value_rounded_to_double) {
    const ext two_53 = 9007199254740992.0L;
    const struct {
        const char* what;
        ext x;
        ext expected;
    } cases[] = {
        // Slot labels whose exact column is whole but whose extended sum falls a hair short
        // of it: the rounding to double lifts them back onto the whole column.
        {"label 306 of 366 slots", label_column_sum(306, 366), 61},
        {"label 88 of 116 slots", label_column_sum(88, 116), 56},
        {"label 175 of 232 slots", label_column_sum(175, 232), 56},
        // Neighbours that are not whole in any precision keep their floor.
        {"label 305 of 366 slots", label_column_sum(305, 366), 60},
        {"label 89 of 116 slots", label_column_sum(89, 116), 56},
        {"just below 3, still below in double", 3 - 0x1p-51L, 2},
        {"just below 3, 3 in double", 3 - 0x1p-62L, 3},
        {"just below -61, -61 in double", -61 - 0x1p-58L, -61},
        {"a negative fraction", -0.5L, -1},
        // Beyond 2^53 the rounding to double can even step above the value.
        {"2^53 + 1.5", two_53 + 1.5L, two_53 + 2},
        {"2^53 + 0.5", two_53 + 0.5L, two_53},
        {"infinity", std::numeric_limits<ext>::infinity(), std::numeric_limits<ext>::infinity()},
    };
    for (const auto& c : cases) EXPECT_EQ(int_of(c.x), c.expected) << c.what;

    // The label cases above are only worth their place while the extended sums really fall
    // short of the whole column.
    EXPECT_LT(label_column_sum(306, 366), 61.0L);
    EXPECT_LT(label_column_sum(88, 116), 56.0L);
    EXPECT_LT(label_column_sum(175, 232), 56.0L);
    EXPECT_TRUE(std::isnan(int_of(std::numeric_limits<ext>::quiet_NaN())));
}

TEST(for_record, runs_its_passes_as_the_loop_rules_count_them) {
    const struct {
        const char* what;
        ext start, limit, step;
        int passes;
        float first, last;  // the variable on the first and on the last pass
        float after;        // the variable once the exit test has failed
    } cases[] = {
        {"the coil loop of 24 slots", -7, 24, 1, 32, -7, 24, 25},
        {"the dash loop, step 2", 0, 20, 2, 11, 0, 20, 22},
        {"a start above the limit: no pass, the variable still set", 5, 4, 1, 0, 0, 0, 5},
        // The counter advances from the variable as stored: 0.1f + 1 lies above the limit
        // 1.1, where the double counter 0.1 + 1 would not, and the loop would run twice.
        {"a start that single precision cannot hold", 0.1L, 1.1L, 1, 1, 0.1f, 0.1f, 1.10000002f},
        {"a count of exactly 2^24", 16777215, 16777216, 1, 2, 16777215, 16777216, 16777216},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for_record r;
        float variable = -1;
        int passes = 0;
        float first = 0, last = 0;
        for (loop_enter(r, c.start, c.limit, c.step); loop_pass(r, variable) && passes < 100; loop_advance(r, variable)) {
            if (passes == 0) first = variable;
            last = variable;
            ++passes;
        }
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(variable, c.after);
    }
}

TEST(for_record, a_counter_cannot_step_past_2_to_the_24) {
    // 2^24 + 1 stored in single precision is 2^24 again (ties to even), and the counter
    // advances from the stored variable: it sticks at 2^24 + 1. Any limit above that is
    // never passed, which is why the data check refuses slot and pole counts above 2^24.
    for_record r;
    float variable = 0;
    loop_enter(r, 16777215, 16777218, 1);
    ASSERT_TRUE(loop_pass(r, variable));
    loop_advance(r, variable);
    for (int pass = 0; pass < 1000; ++pass) {
        ASSERT_TRUE(loop_pass(r, variable)) << "pass " << pass;
        ASSERT_EQ(variable, 16777216.0f) << "pass " << pass;
        loop_advance(r, variable);
        ASSERT_EQ(r.counter, 16777217.0) << "pass " << pass;
    }

    // A NaN limit never ends the loop by the exit test either.
    loop_enter(r, 0, std::numeric_limits<ext>::quiet_NaN(), 1);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_TRUE(loop_pass(r, variable));
        EXPECT_EQ(variable, static_cast<float>(pass));
        loop_advance(r, variable);
    }
}
