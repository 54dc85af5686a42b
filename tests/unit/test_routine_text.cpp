// What the finished page says: the results line, the credit lines and the scroll that
// their line end makes, the cleared margins and the slot labels.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "page_text.hpp"
#include "screen/core/text_store.hpp"
#include "test_routine_support.hpp"

using namespace routine_support;
using page_text::area_is;
using page_text::cell;
using page_text::pixel;
using page_text::field;
using page_text::rtrim;
using page_text::text;

namespace {


struct results_case {
    const char* keys;
    std::string row;       // the results line, from column 12, after the scroll on row 3
    std::string next_row;  // row 4 after the scroll: a last value that moved to the next row
};

void PrintTo(const results_case& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

const std::string fields_4_24 = field("p' =  4") + field("z =  24");

}  // namespace

class results_line : public routine_test, public ::testing::WithParamInterface<results_case> {};

TEST_P(results_line, lays_out_its_five_values_from_column_12) {
    const results_case c = GetParam();
    const headless_result r = run(c.keys);
    ASSERT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(rtrim(page_text::row_text(r, 3)), std::string(11, ' ') + c.row);
    EXPECT_EQ(rtrim(page_text::row_text(r, 4)), c.next_row);
    // Whatever the values did to the cursor, the credit lines stand where they belong.
    EXPECT_EQ(text(r, 27, 16, 67), credit_line);
    EXPECT_EQ(text(r, 28, 30, 51), web_address_line);
}

INSTANTIATE_TEST_SUITE_P(
    routine, results_line,
    ::testing::Values(
        results_case{"4\r24\r1\r", fields_4_24 + field("m =  1") + field("y1 =  7") + "y2 =  5", ""},
        results_case{"2\r36\r1\r", field("p' =  2") + field("z =  36") + field("m =  1") + field("y1 =  19") + "y2 =  17", ""},
        results_case{"4\r24\r.5\r", fields_4_24 + field("m =  .5") + field("y1 =  7") + "y2 =  6", ""},
        results_case{"4\r24\r-1\r", fields_4_24 + field("m = -1") + field("y1 =  7") + "y2 =  9", ""},
        results_case{"4\r24\r1234567\r", fields_4_24 + field("m =  1234567") + field("y1 =  7") + "y2 = -2469127", ""},
        results_case{"4\r24\r.1234567\r", fields_4_24 + "m =  .1234567" + field("y1 =  7") + "y2 =  6.753087", ""},
        results_case{"4\r24\r.01234567\r", fields_4_24 + "m =  1.234567" + field("y1 =  7") + "y2 =  6.975309", ""},
        results_case{"4\r24\r12345678\r", fields_4_24 + "m =  1.234568" + field("y1 =  7") + "y2 =", "-2.469135E+07"},
        results_case{"4\r24\r-6172496\r", fields_4_24 + field("m = -6172496") + field("y1 =  7") + "y2 =  1.2345E+07", ""}));

using finished_page = routine_test;

TEST_F(finished_page, of_4_poles_24_slots_at_the_key_wait) {
    const headless_result r = run("4\r24\r1\r");
    ASSERT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(r.text_row, 14);  // after the line end of the last label, on row 13
    EXPECT_EQ(r.text_column, 1);
    EXPECT_EQ(live_text_count(), 2u);  // every statement released its texts; the two permanent ones remain

    // Text: results line on row 3, credit lines on rows 27 and 28, rows 1, 2, 29, 30 black.
    EXPECT_EQ(text(r, 3, 12, 20), "p' =  4  ");
    EXPECT_EQ(text(r, 27, 1, 80), std::string(15, ' ') + credit_line + std::string(13, ' '));
    EXPECT_EQ(text(r, 28, 1, 80), std::string(29, ' ') + web_address_line + std::string(29, ' '));
    for (int row : {1, 2, 29, 30}) EXPECT_TRUE(area_is(r, 0, 16 * (row - 1), 639, 16 * row - 1, 0)) << row;

    // The diagram spans y 84 to 374 after the scroll, between x 87 and 567.
    EXPECT_TRUE(area_is(r, 0, 48, 639, 83, 0));
    EXPECT_TRUE(area_is(r, 0, 375, 639, 415, 0));
    EXPECT_EQ(pixel(r, 87, 84), 15);    // top dash of the first pole divider
    EXPECT_EQ(pixel(r, 567, 374), 15);  // bottom dash of the last
    EXPECT_EQ(pixel(r, 207, 94), 15);
    EXPECT_TRUE(area_is(r, 207, 95, 207, 103, 0));  // the gap between two dashes
    EXPECT_EQ(pixel(r, 157, 104), 15);              // back apex of coil 0
    EXPECT_EQ(pixel(r, 177, 304), 15);              // front apex and riser of coil 0
    EXPECT_TRUE(area_is(r, 87, 324, 567, 324, 15)); // commutator edges
    EXPECT_TRUE(area_is(r, 87, 344, 567, 344, 15));
    EXPECT_TRUE(area_is(r, 197, 324, 197, 344, 15)); // segment divider of coil 0

    // The cleared margins: nothing of the diagram left of x 87 or right of x 567, apart
    // from the label cells painted afterwards (label 1 reaches back to x 80).
    EXPECT_TRUE(area_is(r, 0, 48, 86, 191, 0));
    EXPECT_TRUE(area_is(r, 0, 224, 86, 415, 0));
    EXPECT_TRUE(area_is(r, 0, 192, 79, 223, 0));
    EXPECT_TRUE(area_is(r, 568, 48, 639, 415, 0));
    EXPECT_TRUE(area_is(r, 567, 154, 567, 191, 15));  // the coil side of slot position 24 stays
}

// Slot labels: the expected cell contents from whole-number arithmetic (column
// 11 + 60(i-1)/z, even numbers on row 13, odd on row 14, later labels winning).
std::map<std::pair<int, int>, char> label_cells(int slots) {
    std::map<std::pair<int, int>, char> cells;
    for (int i = 1; i <= slots; ++i) {
        const int row = i % 2 == 0 ? 13 : 14;
        const int column = 11 + 60 * (i - 1) / slots;
        const std::string digits = std::to_string(i);
        const std::string painted = i < 10 ? "0" + digits + " " : " " + digits + " ";
        const int from = i < 10 ? column : column - 1;
        for (size_t n = 0; n < painted.size(); ++n) cells[{row, from + static_cast<int>(n)}] = painted[n];
    }
    return cells;
}

class slot_labels : public routine_test, public ::testing::WithParamInterface<int> {};

TEST_P(slot_labels, stand_across_their_coil_sides_the_later_ones_winning) {
    const int slots = GetParam();
    const headless_result r = run("4\r" + std::to_string(slots) + "\r1\r");
    ASSERT_EQ(r.stop, headless_stop::waiting_for_key);
    for (const auto& [where, c] : label_cells(slots))
        EXPECT_EQ(cell(r, where.first, where.second), c) << "row " << where.first << " column " << where.second;
    EXPECT_EQ(r.vars.slot_number, static_cast<float>(slots + 1));
    EXPECT_EQ(r.vars.label_row, 13.0f);
}

INSTANTIATE_TEST_SUITE_P(routine, slot_labels, ::testing::Values(2, 24, 40, 42, 52, 60, 62, 116, 366));

using slot_label_layouts = routine_test;

TEST_F(slot_label_layouts, follow_the_worked_examples) {
    headless_result r = run("4\r24\r1\r");
    EXPECT_EQ(text(r, 14, 11, 13), "01 ");
    EXPECT_EQ(text(r, 13, 13, 15), "02 ");
    EXPECT_EQ(text(r, 14, 31, 33), "09 ");
    EXPECT_EQ(text(r, 13, 32, 35), " 10 ");
    EXPECT_EQ(text(r, 14, 65, 68), " 23 ");
    EXPECT_EQ(text(r, 13, 67, 70), " 24 ");
    EXPECT_EQ(r.vars.label_column, 68.0f);

    fresh_screen_layer();
    r = run("2\r2\r1\r");
    EXPECT_EQ(text(r, 14, 11, 13), "01 ");
    EXPECT_EQ(text(r, 13, 41, 43), "02 ");
    EXPECT_EQ(pixel(r, 87, 180), 15);   // the solid coil side through the cells of label 1
    EXPECT_EQ(pixel(r, 327, 156), 15);  // the dashed one through those of label 2

    fresh_screen_layer();
    r = run("4\r40\r1\r");
    EXPECT_EQ(text(r, 14, 67, 70), " 39 ");
    EXPECT_EQ(text(r, 13, 68, 71), " 40 ");

    fresh_screen_layer();
    r = run("4\r42\r1\r");
    EXPECT_EQ(text(r, 14, 11, 14), "0103");  // 1 and 3 touch
    EXPECT_EQ(text(r, 13, 21, 25), "0 10 ");  // 8 keeps its "0"
    EXPECT_EQ(text(r, 14, 30, 34), " 1 17");  // 15 loses its last digit

    fresh_screen_layer();
    r = run("4\r60\r1\r");
    EXPECT_EQ(text(r, 13, 12, 21), "0204060 1 ");
    EXPECT_EQ(text(r, 13, 66, 72), "5 5 60 ");
    EXPECT_EQ(text(r, 14, 11, 22), "010305070 1 ");
    EXPECT_EQ(text(r, 14, 67, 71), "5 59 ");

    fresh_screen_layer();
    r = run("4\r366\r1\r");
    EXPECT_EQ(r.vars.label_column, 70.0f);  // 365 * (60 / 366) + 11, 70.836...
}

TEST_F(slot_label_layouts, the_column_is_summed_with_the_64_bit_significand) {
    // Slot 40 of 52: 39 * (60 / 52) + 11 is 56 with the 64-bit significand; summed in double
    // it would fall just below 56 and the label would stand one column further left
    // ("3 40 4 ").
    const headless_result r = run("4\r52\r1\r");
    EXPECT_EQ(text(r, 13, 53, 59), "38 4 4 ");
}

TEST_F(slot_label_layouts, there_are_none_for_zero_or_negative_slots) {
    for (const char* keys : {"4\r0\r1\r", "4\r-24\r1\r"}) {
        fresh_screen_layer();
        const headless_result r = run(keys);
        ASSERT_EQ(r.stop, headless_stop::waiting_for_key);
        for (int row : {13, 14})
            for (char c : text(r, row, 1, 80)) EXPECT_TRUE(c < '0' || c > '9') << keys;
        EXPECT_EQ(r.text_row, 1);  // the clearing of the last margin put it there
        EXPECT_EQ(r.text_column, 1);
        EXPECT_EQ(text(r, 27, 16, 67), credit_line);
        EXPECT_TRUE(area_is(r, 0, 448, 639, 479, 0));
    }
}
