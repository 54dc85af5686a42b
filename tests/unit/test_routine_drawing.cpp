// The lines the routine hands to draw_line: the solid coils, the dashed parts, the pole
// dividers, their order, and the end points as rounded to single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "page_text.hpp"
#include "test_routine_support.hpp"

using namespace routine_support;
using page_text::pixel;

namespace {

void expect_line(const line_call& c, float x1, float y1, float x2, float y2) {
    EXPECT_EQ(c.x1, x1);
    EXPECT_EQ(c.y1, y1);
    EXPECT_EQ(c.x2, x2);
    EXPECT_EQ(c.y2, y2);
}

// Where each call stands in the sequence: the solid loop draws 7 lines per coil, the dashed
// loops 3 per coil in each of the 11 sweeps, then 15 dashes per pole divider.
struct call_layout {
    int first_coil;  // -back_pitch
    int coil_passes; // back_pitch + slots + 1
    size_t solid(int k, int statement) const { return static_cast<size_t>((k - first_coil) * 7 + (statement - 41)); }
    size_t dashed(int j, int k, int statement) const {
        return static_cast<size_t>(7 * coil_passes + (j / 2) * coil_passes * 3 + (k - first_coil) * 3 + (statement - 61));
    }
    size_t divider(int k, int j) const { return static_cast<size_t>(40 * coil_passes + 15 * k + j); }
    size_t total(int poles) const { return static_cast<size_t>(40 * coil_passes + 15 * (poles + 1)); }
};

}  // namespace

using drawing = routine_test;

TEST_F(drawing, coil_0_of_4_poles_24_slots_draws_its_solid_lines_in_order) {
    const headless_result r = run("4\r24\r1\r", drawn());
    const call_layout at{-7, 32};
    ASSERT_EQ(lines.size(), at.total(4));  // 224 solid, 1056 dashed, 75 divider dashes
    expect_line(lines[at.solid(0, 41)], 87, 270, 87, 170);
    expect_line(lines[at.solid(0, 42)], 87, 170, 157, 120);
    expect_line(lines[at.solid(0, 43)], 177, 320, 127, 270);
    expect_line(lines[at.solid(0, 44)], 177, 320, 177, 340);
    expect_line(lines[at.solid(0, 45)], 87, 340, 726, 340);
    expect_line(lines[at.solid(0, 46)], 87, 360, 726, 360);
    expect_line(lines[at.solid(0, 47)], 197, 340, 197, 360);
    // The first and last coils of the loop, far outside the page.
    expect_line(lines[at.solid(-7, 41)], -193, 270, -193, 170);
    expect_line(lines[at.solid(24, 47)], 1157, 340, 1157, 360);
    EXPECT_EQ(r.vars.coil_index, 5.0f);  // the divider loop ended last, past 2p = 4
}

TEST_F(drawing, the_dashed_parts_sweep_piece_by_piece_over_all_coils) {
    const headless_result r = run("4\r24\r1\r", drawn());
    const call_layout at{-7, 32};
    ASSERT_EQ(lines.size(), at.total(4));
    const winding_variables& v = r.vars;
    EXPECT_EQ(v.dash_steps, 20.0f);
    EXPECT_EQ(v.back_dash_dx, 3.33333325f);
    EXPECT_EQ(v.back_dash_dy, 2.38095236f);
    EXPECT_EQ(v.front_dash_dx, 2.38095236f);
    EXPECT_EQ(v.front_dash_dy, 2.38095236f);
    EXPECT_EQ(v.side_dash_dy, 4.76190472f);
    EXPECT_EQ(v.dash_index, 15.0f);  // the divider-dash loop ended last, past 14

    // The first calls: side, back half, front half of coil -7, then coil -6.
    EXPECT_EQ(at.dashed(0, -7, 61), 224u);
    expect_line(lines[at.dashed(0, -7, 61)], -173, 170, -173, 174.761902f);
    expect_line(lines[at.dashed(0, -7, 62)], -123, 120, static_cast<float>(-123.0 + 3.33333325f), 122.380951f);
    expect_line(lines[at.dashed(0, -7, 63)], -103, 320, static_cast<float>(-103.0 + 2.38095236f), 317.619049f);
    expect_line(lines[at.dashed(0, -6, 61)], -133, 170, -133, 174.761902f);

    // Coil 0: its dashed side at slot position 1, its dashed halves ending on slot position 7.
    expect_line(lines[at.dashed(0, 0, 61)], 107, 170, 107, 174.761902f);
    expect_line(lines[at.dashed(20, 0, 61)], 107, 265.238098f, 107, 270);
    expect_line(lines[at.dashed(0, 0, 62)], 157, 120, 160.333328f, 122.380951f);
    expect_line(lines[at.dashed(20, 0, 62)], 223.666672f, 167.619049f, 227, 170);
    expect_line(lines[at.dashed(0, 0, 63)], 177, 320, 179.380951f, 317.619049f);
    expect_line(lines[at.dashed(20, 0, 63)], 224.619049f, 272.380951f, 227, 270);

    // The last call of the dashed drawing: the front half of coil 24, piece 20.
    EXPECT_EQ(at.dashed(20, 24, 63), at.divider(0, 0) - 1);
    EXPECT_EQ(lines[at.dashed(20, 24, 63)].y2, 270.0f);
}

TEST_F(drawing, the_dashes_of_every_coil_have_the_same_heights) {
    run("4\r24\r1\r", drawn());
    const call_layout at{-7, 32};
    ASSERT_EQ(lines.size(), at.total(4));
    // The y values do not depend on the data; a few rows of the table of heights.
    const struct { int j; float side1, side2, back1, back2, front1, front2; } rows[] = {
        {6, 198.571426f, 203.333328f, 134.285721f, 136.666672f, 305.714294f, 303.333344f},
        {12, 227.142853f, 231.904755f, 148.571426f, 150.952377f, 291.428558f, 289.047607f},
        {18, 255.714279f, 260.476196f, 162.857147f, 165.238098f, 277.142853f, 274.761902f},
    };
    for (const auto& row : rows)
        for (int k = -7; k <= 24; ++k) {
            const line_call& s = lines[at.dashed(row.j, k, 61)];
            const line_call& b = lines[at.dashed(row.j, k, 62)];
            const line_call& f = lines[at.dashed(row.j, k, 63)];
            EXPECT_EQ(s.y1, row.side1);
            EXPECT_EQ(s.y2, row.side2);
            EXPECT_EQ(b.y1, row.back1);
            EXPECT_EQ(b.y2, row.back2);
            EXPECT_EQ(f.y1, row.front1);
            EXPECT_EQ(f.y2, row.front2);
        }
}

TEST_F(drawing, pole_dividers_stand_at_the_pole_boundaries_one_dash_after_another) {
    run("4\r24\r1\r", drawn());
    const call_layout at{-7, 32};
    ASSERT_EQ(lines.size(), at.total(4));
    const float xs[] = {87, 207, 327, 447, 567};
    for (int k = 0; k <= 4; ++k)
        for (int j = 0; j <= 14; ++j)
            expect_line(lines[at.divider(k, j)], xs[k], static_cast<float>(100 + 20 * j), xs[k],
                        static_cast<float>(110 + 20 * j));

    fresh_screen_layer();
    run("2\r24\r1\r", drawn());
    const call_layout two{-13, 38};
    ASSERT_EQ(lines.size(), two.total(2));
    for (int k = 0; k <= 2; ++k) EXPECT_EQ(lines[two.divider(k, 0)].x1, static_cast<float>(87 + 240 * k));
}

TEST_F(drawing, worked_example_b_6_poles_36_slots_multiplex_2) {
    const headless_result r = run("6\r36\r2\r", drawn());
    const call_layout at{-7, 44};
    ASSERT_EQ(lines.size(), at.total(6));
    EXPECT_EQ(r.vars.slot_pitch_px, 13.333333f);
    EXPECT_EQ(r.vars.back_dash_dx, 2.22222209f);
    EXPECT_EQ(r.vars.front_dash_dx, 0.952380955f);

    EXPECT_EQ(lines[at.dashed(0, 0, 61)].x1, 100.333336f);
    EXPECT_EQ(lines[at.solid(0, 42)].x2, 133.666672f);
    EXPECT_EQ(lines[at.solid(0, 42)].y2, 120.0f);
    EXPECT_EQ(lines[at.dashed(20, 0, 62)].x2, 180.333328f);
    EXPECT_EQ(lines[at.dashed(20, 0, 62)].y2, 170.0f);
    EXPECT_EQ(lines[at.solid(0, 43)].x1, 160.333328f);
    expect_line(lines[at.dashed(20, 0, 63)], 179.380951f, 272.380951f, 180.333328f, 270);

    const float xs[] = {87, 167, 247, 327, 407, 487, 567};
    for (int k = 0; k <= 6; ++k) EXPECT_EQ(lines[at.divider(k, 0)].x1, xs[k]) << "divider " << k;

    // Every dashed half starts on the very point where its solid half meets the apex.
    for (int k = -7; k <= 36; ++k) {
        EXPECT_EQ(lines[at.dashed(0, k, 62)].x1, lines[at.solid(k, 42)].x2) << "coil " << k;
        EXPECT_EQ(lines[at.dashed(0, k, 62)].y1, lines[at.solid(k, 42)].y2) << "coil " << k;
        EXPECT_EQ(lines[at.dashed(0, k, 63)].x1, lines[at.solid(k, 43)].x1) << "coil " << k;
        EXPECT_EQ(lines[at.dashed(0, k, 63)].y1, lines[at.solid(k, 43)].y1) << "coil " << k;
    }
}

// Pixel rows after the scroll of the credit lines: 16 above where the lines were drawn.
constexpr int lifted(int y) { return y - 16; }

TEST_F(drawing, half_pixel_positions_round_to_even_columns) {
    // 32 slots: the back apex at 154.5, the riser at 169.5, the segment divider at 184.5.
    headless_result r = run("4\r32\r1\r", drawn());
    const call_layout at32{-9, 42};
    ASSERT_EQ(lines.size(), at32.total(4));
    EXPECT_EQ(lines[at32.solid(0, 42)].x2, 154.5f);
    EXPECT_EQ(lines[at32.solid(0, 44)].x1, 169.5f);
    EXPECT_EQ(lines[at32.solid(0, 47)].x1, 184.5f);
    EXPECT_EQ(pixel(r, 154, lifted(120)), 15);
    EXPECT_EQ(pixel(r, 153, lifted(120)), 0);
    EXPECT_EQ(pixel(r, 155, lifted(120)), 0);
    EXPECT_EQ(pixel(r, 170, lifted(330)), 15);
    EXPECT_EQ(pixel(r, 169, lifted(330)), 0);
    EXPECT_EQ(pixel(r, 184, lifted(350)), 15);
    EXPECT_EQ(pixel(r, 185, lifted(350)), 0);

    // 64 slots: the dashed sides of coils 0 and 1 at 94.5 and 109.5.
    fresh_screen_layer();
    r = run("4\r64\r1\r", drawn());
    const call_layout at64{-17, 82};
    ASSERT_EQ(lines.size(), at64.total(4));
    EXPECT_EQ(lines[at64.dashed(0, 0, 61)].x1, 94.5f);
    EXPECT_EQ(lines[at64.dashed(0, 1, 61)].x1, 109.5f);
    EXPECT_EQ(pixel(r, 94, lifted(172)), 15);
    EXPECT_EQ(pixel(r, 95, lifted(172)), 0);
    EXPECT_EQ(pixel(r, 110, lifted(172)), 15);
    EXPECT_EQ(pixel(r, 109, lifted(172)), 0);

    // 2 poles, 64 slots, multiplex 2: the two dashed halves of coil -15 reach slot position
    // 3 as sums of increments, one exactly at 109.5, the other a hair short of it.
    fresh_screen_layer();
    r = run("2\r64\r2\r", drawn());
    const call_layout at2{-33, 98};
    ASSERT_EQ(lines.size(), at2.total(2));
    EXPECT_EQ(r.vars.back_pitch, 33.0f);
    EXPECT_EQ(r.vars.front_pitch, 29.0f);
    EXPECT_EQ(lines[at2.dashed(20, -15, 62)].x2, 109.5f);
    EXPECT_EQ(lines[at2.dashed(20, -15, 63)].x2, 109.499992f);
    EXPECT_EQ(lines[at2.dashed(0, 1, 61)].x1, 109.5f);
}

TEST_F(drawing, a_slot_pitch_with_a_fraction_passes_the_extended_sum_rounded_once) {
    const headless_result r = run("4\r18\r1\r", drawn());
    const call_layout at{-5, 24};
    ASSERT_EQ(lines.size(), at.total(4));
    EXPECT_EQ(lines[at.solid(1, 41)].x1, 140.33333f);
    EXPECT_EQ(pixel(r, 140, lifted(186)), 15);
    EXPECT_EQ(pixel(r, 139, lifted(186)), 0);
    EXPECT_EQ(pixel(r, 141, lifted(186)), 0);
}

TEST_F(drawing, zero_slots_leave_only_the_commutator_edges) {
    const headless_result r = run("4\r0\r1\r", drawn());
    const call_layout at{-1, 2};
    ASSERT_EQ(lines.size(), at.total(4));  // 14 solid, 66 dashed, 75 divider dashes, all called
    for (int k = -1; k <= 0; ++k)
        for (int s : {41, 42, 43, 44, 47}) EXPECT_FALSE(std::isfinite(lines[at.solid(k, s)].x1)) << s;
    EXPECT_TRUE(page_text::area_is(r, 87, lifted(340), 567, lifted(340), 15));
    EXPECT_TRUE(page_text::area_is(r, 87, lifted(360), 567, lifted(360), 15));
    EXPECT_EQ(page_text::count_in_area(r, 0, 48, 639, 415, 15), 2u * 481u);
}

TEST_F(drawing, negative_slots_draw_no_coil_but_all_dividers) {
    const headless_result r = run("4\r-24\r1\r", drawn());
    ASSERT_EQ(lines.size(), 75u);  // both coil loops start above their limit
    const float xs[] = {87, 207, 327, 447, 567};
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(lines[static_cast<size_t>(15 * k)].x1, xs[k]);
    EXPECT_EQ(page_text::count_in_area(r, 0, 48, 639, 415, 15), 5u * 15u * 11u);
    EXPECT_EQ(r.vars.coil_index, 5.0f);
}

TEST_F(drawing, negative_poles_draw_the_coils_from_5_and_no_divider) {
    const headless_result r = run("-4\r24\r1\r", drawn());
    const call_layout at{5, 20};
    EXPECT_EQ(lines.size(), static_cast<size_t>(40 * 20));  // no divider: 2p is below 0
    expect_line(lines[at.solid(5, 41)], 287, 270, 287, 170);
    EXPECT_EQ(r.vars.back_dash_dx, static_cast<float>(-5.0L * 20 / 2 / 21));  // runs to the left
}

// A front pitch below zero: the front apex stands left of the coil's solid side, and the
// dashed front half runs from it to the left, up to the slot where the back half ends.
TEST_F(drawing, a_negative_front_pitch_runs_the_dashed_front_halves_to_the_left) {
    const struct {
        const char* keys;
        call_layout at;
        int poles;
        float slot_pitch, front_pitch;
        line_call coil_0[7];  // statements 41 to 47 of coil 0
        float front_dash_dx;  // front pitch * slot pitch / 2 / 21, to the left
        float end_x;          // slot position 2k + y1 of coil k = 0, where both halves end
    } cases[] = {
        // y1 = 1, y2 = -1: the front apex at slot position 1.5, half a pitch left of slot 2.
        {"4\r4\r1\r", {-1, 6}, 4, 120, -1,
         {{87, 270, 87, 170}, {87, 170, 147, 120}, {267, 320, 327, 270}, {267, 320, 267, 340},
          {87, 340, 726, 340}, {87, 360, 726, 360}, {387, 340, 387, 360}},
         -2.85714293f, 207},
        // y1 = 7, y2 = -1: the front apex at slot position 7.5, between slots 7 and 8.
        {"4\r24\r4\r", {-7, 32}, 4, 20, -1,
         {{87, 270, 87, 170}, {87, 170, 157, 120}, {237, 320, 247, 270}, {237, 320, 237, 340},
          {87, 340, 726, 340}, {87, 360, 726, 360}, {257, 340, 257, 360}},
         -0.476190478f, 227},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot pitch " << c.slot_pitch);
        fresh_screen_layer();
        const headless_result r = run(c.keys, drawn());
        ASSERT_EQ(lines.size(), c.at.total(c.poles));
        EXPECT_EQ(r.vars.front_pitch, c.front_pitch);
        EXPECT_EQ(r.vars.front_dash_dx, c.front_dash_dx);
        for (int s = 41; s <= 47; ++s) {
            const line_call& e = c.coil_0[s - 41];
            expect_line(lines[c.at.solid(0, s)], e.x1, e.y1, e.x2, e.y2);
        }

        // Every coil: the apexes are whole, and a whole apex plus up to 21 single-precision
        // steps is exact in double, so each end point is that double rounded once to single.
        const double apex_0 = c.coil_0[2].x1, dy = 2.38095236f;  // 50 / 21 as stored
        const int last_coil = c.at.first_coil + c.at.coil_passes - 1;
        for (int k = c.at.first_coil; k <= last_coil; ++k) {
            const double apex = apex_0 + 2.0 * k * c.slot_pitch;
            expect_line(lines[c.at.solid(k, 43)], static_cast<float>(apex), 320,
                        static_cast<float>(apex - c.front_pitch * c.slot_pitch / 2), 270);
            for (int j = 0; j <= 20; j += 2)
                expect_line(lines[c.at.dashed(j, k, 63)], static_cast<float>(apex + j * double{c.front_dash_dx}),
                            static_cast<float>(320 - j * dy), static_cast<float>(apex + (j + 1) * double{c.front_dash_dx}),
                            static_cast<float>(320 - (j + 1) * dy));
            // The last piece lands exactly on the slot where the dashed back half ends.
            EXPECT_EQ(lines[c.at.dashed(20, k, 63)].x2, c.end_x + 2 * k * c.slot_pitch) << "coil " << k;
        }

        // On the page, strictly between the slot's column (which a pole divider can share)
        // and the apex's (which the solid half shares), only coil 0's dashed front half is
        // drawn: each lit pixel lies on the line from the apex up to the left, each even
        // piece shows on its middle row and each gap stays black. The first and the last
        // piece may lie wholly in those shared columns.
        const int left = static_cast<int>(c.end_x) + 1, right = static_cast<int>(apex_0) - 1;
        for (int y = 271; y <= 319; ++y)
            for (int x = left; x <= right; ++x)
                if (pixel(r, x, lifted(y)) != 0) {
                    const double on_line = apex_0 - (apex_0 - c.end_x) * (320 - y) / 50;
                    EXPECT_LE(std::fabs(x - on_line), 1.5) << "x " << x << " y " << y;
                }
        for (int j = 1; j <= 19; ++j) {
            const int y = static_cast<int>(std::lround(320 - (j + 0.5) * 50 / 21));
            const size_t lit = page_text::count_in_area(r, left, lifted(y), right, lifted(y), 15);
            if (j % 2 == 0)
                EXPECT_GE(lit, 1u) << "piece " << j;
            else
                EXPECT_EQ(lit, 0u) << "gap " << j;
        }
    }
}
