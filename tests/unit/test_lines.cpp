// Lines on the page: end points to pixels, clipping to the view port, rasterising with
// the style pattern, and the graphics cursor that a line leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "screen/core/errors.hpp"
#include "screen/core/lines.hpp"
#include "screen/core/page.hpp"
#include "screen/core/view_port.hpp"
#include "screen/headless/headless.hpp"

namespace {

using pixel = std::pair<int, int>;  // (x, y)
using pixel_list = std::vector<pixel>;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
// With this flag draw_line takes both points as passed; flags of 0 take the first point from the
// graphics cursor instead, as the given-forms test shows.
constexpr int32_t points_only = line_first_point_given;

// Each test starts from a fresh layer in screen mode 12, whose page the helpers read as 640 by 480
// pixels, one element per pixel, row by row; the ASSERT stops a test whose mode switch raised an
// error.
class lines : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_screen_layer();
        set_screen_mode(12, 0, 0, 0, 0, 1);
        ASSERT_FALSE(error_pending());
    }

    // Reads the pixel at index 640 * y + x with no range check, so x must lie in 0 to 639 and y in
    // 0 to 479.
    static uint8_t at(int x, int y) { return pixel_load(page().pixels + 640 * y + x); }

    // Every non-zero pixel of the page, row by row.
    static pixel_list lit_pixels() {
        // Rows outer, columns inner: the list comes out sorted by y, then x, the same order that
        // sorted produces.
        pixel_list out;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) != 0) out.emplace_back(x, y);
        return out;
    }

    static pixel_list sorted(pixel_list p) {
        std::sort(p.begin(), p.end(), [](const pixel& a, const pixel& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        return p;
    }

    // draw_line's arguments after the points are colour, kind and style: kind 0 is a plain line,
    // and with no colour flag the pixels come out 15.
    static void line(float x1, float y1, float x2, float y2) { draw_line(x1, y1, x2, y2, 0, 0, 0, points_only); }
};

// Both ends are included: row_of(10, 94, 110) gives 17 pixels.
pixel_list row_of(int y, int from_x, int to_x) {
    pixel_list p;
    for (int x = from_x; x <= to_x; ++x) p.emplace_back(x, y);
    return p;
}

pixel_list column_of(int x, int from_y, int to_y) {
    pixel_list p;
    for (int y = from_y; y <= to_y; ++y) p.emplace_back(x, y);
    return p;
}

struct line_case {
    const char* name;
    float x1, y1, x2, y2;
    pixel_list expected;  // in drawing order, first end point first
};

// The clipped line from (-33, 170): y for x = 0 to 37 after the first end moved to (0, 146).
pixel_list clipped_left_edge() {
    // Traced from the line's slope of -50/70: at x 0, y = 170 - 33 * 50 / 70 ≈ 146.4, which gives
    // the clipped first end (0, 146); the last entry is the second end (37, 120).
    const int ys[38] = {146, 145, 145, 144, 143, 142, 142, 141, 140, 140, 139, 138, 138, 137, 136, 135, 135, 134, 133,
                        133, 132, 131, 131, 130, 129, 128, 128, 127, 126, 126, 125, 124, 124, 123, 122, 121, 121, 120};
    pixel_list p;
    for (int x = 0; x <= 37; ++x) p.emplace_back(x, ys[x]);
    return p;
}

pixel_list through_corner() {
    // The line from (-3, -11) to (3, 11) rises 22 while moving 6, so it is y major: one pixel per
    // row 0 to 11, with x stepping from 0 to 3.
    return {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {3, 10}, {3, 11}};
}

const std::vector<line_case>& line_cases() {
    // Built once and returned by reference. Worked ends: 5.4 and 4.6 round to 5, 7.6 and 8.4 to 8,
    // so both ends are (5, 8); 94.5 rounds to 94 and 109.5 to 110, ties going to even; a crossing
    // at 2.5 gives row 2, at 3.5 row 4.
    static const std::vector<line_case> cases = {
        {"x major, accumulated value just below a half", 0, 1, 6, 2,
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}}},
        {"y major", 1, 0, 2, 6, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}}},
        {"exact halves round away from zero", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"the same line drawn backwards", 4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {"dx equal to dy", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"steep line drawn upwards and leftwards", 2, 6, 1, 0,
         {{2, 6}, {2, 5}, {2, 4}, {2, 3}, {1, 2}, {1, 1}, {1, 0}}},
        {"end points rounding to one pixel", 5.4f, 7.6f, 4.6f, 8.4f, {{5, 8}}},
        {"end points rounded ties to even", 94.5f, 10, 109.5f, 10, row_of(10, 94, 110)},
        {"minus a half rounds to zero", -0.5f, 0.5f, 2, 0.5f, row_of(0, 0, 2)},
        {"clipped at the left page edge", -33, 170, 37, 120, clipped_left_edge()},
        {"clipped at the right page edge", 87, 340, 726, 340, row_of(340, 87, 639)},
        {"clipped at top and bottom, both ends outside", 100, -10, 100, 500, column_of(100, 0, 479)},
        {"wholly left of the page", -33, 270, -33, 170, {}},
        {"wholly below the page", 10, 480, 600, 900, {}},
        {"passing beside a corner", -10, 5, 5, -10, {}},
        // Both rounded edge crossings of these land a hair outside the corner; the line
        // still runs through the page and is drawn from the corner on.
        {"entering exactly through a corner", -3, -11, 3, 11, through_corner()},
        {"leaving exactly through a corner", 3, 11, -3, -11, through_corner()},
        {"crossing at 2.5 rounds to 2", -1, 2, 1, 3, {{0, 2}, {1, 3}}},
        {"crossing at 3.5 rounds to 4", -1, 3, 1, 4, {{0, 4}, {1, 4}}},
        {"infinite first point", inf, 100, 50, 100, {}},
        {"NaN first point", nan_value, 100, 50, 100, {}},
        {"first point beyond int32", 1e10f, 100, 50, 100, {}},
        {"second point -infinity", 50, 100, 60, -inf, {}},
        {"on the edge of int32 and its far side", -2147483648.0f, 100, 2147483648.0f, 100, {}},
    };
    return cases;
}

TEST_F(lines, draw_the_expected_pixels_and_leave_the_cursor_at_the_second_point) {
    for (const line_case& c : line_cases()) {
        SCOPED_TRACE(c.name);
        // Pixels would pile up across cases, so each case gets a fresh layer and mode.
        fresh_screen_layer();
        set_screen_mode(12, 0, 0, 0, 0, 1);
        line(c.x1, c.y1, c.x2, c.y2);
        // Only the set of lit pixels is compared here, so the order of expected does not matter;
        // the style test checks the order.
        EXPECT_EQ(lit_pixels(), sorted(c.expected));
        for (const pixel& p : c.expected) EXPECT_EQ(at(p.first, p.second), 15) << p.first << "," << p.second;
        // The cursor holds the second point exactly as passed (also when it is NaN).
        const image_record& pg = page();
        // NaN never equals itself, so a NaN second x is checked with isnan.
        if (std::isnan(c.x2)) {
            EXPECT_TRUE(std::isnan(pg.cursor_x));
        } else {
            EXPECT_EQ(pg.cursor_x, c.x2);
        }
        EXPECT_EQ(pg.cursor_y, c.y2);
    }
}

// A style with only its highest bit set marks pixel j when (phase + j) mod 16 is 0,
// which shows both the order in which pixels are visited and the clipping phase.
TEST_F(lines, style_pattern_follows_the_drawing_order_and_the_clipped_pixels) {
    struct pattern_case {
        const char* name;
        float x1, y1, x2, y2;
        pixel_list expected;
    };
    // Worked cases: a row from x 10 to 50 marks pixels 0, 16 and 32, at x 10, 26 and 42; the
    // clipped first end gives phase 33, so pixels 15 and 31 from x 0 are marked, at y 135 and 124;
    // drawn backwards, x 37, 21 and 5 are marked and the phase stays 0.
    const pattern_case cases[] = {
        {"backwards: only the first pixel, at the second end's side", 4, 2, 0, 0, {{4, 2}}},
        {"a long row: every sixteenth pixel from the first", 10, 20, 50, 20, {{10, 20}, {26, 20}, {42, 20}}},
        {"first end clipped by 33 pixels: phase 33", -33, 170, 37, 120, {{15, 135}, {31, 124}}},
        {"second end clipped: phase stays 0", 37, 120, -33, 170, {{37, 120}, {21, 131}, {5, 142}}},
    };
    for (const pattern_case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_screen_layer();
        set_screen_mode(12, 0, 0, 0, 0, 1);
        draw_line(c.x1, c.y1, c.x2, c.y2, 0, 0, 0x8000, points_only | line_style_given);
        EXPECT_EQ(lit_pixels(), sorted(c.expected));
    }
}

TEST_F(lines, style_bits_are_read_from_the_highest_down) {
    // 0xF00F read from the top bit down is four on, eight off, four on; the sixteen-bit pattern
    // repeats for x 16 to 31.
    draw_line(0, 0, 31, 0, 0, 0, 0xF00F, points_only | line_style_given);
    pixel_list expected;
    for (int x : {0, 1, 2, 3, 12, 13, 14, 15, 16, 17, 18, 19, 28, 29, 30, 31}) expected.emplace_back(x, 0);
    EXPECT_EQ(lit_pixels(), expected);
}

TEST_F(lines, clipping_moves_the_first_end_onto_the_edge_and_counts_the_phase) {
    // The last four arguments are the view port's left, top, right and bottom. From (-33, 170) the
    // first end moves 33 pixels to (0, 146), so 33 pixels are skipped before drawing starts.
    const clip_result left = clip_line(-33, 170, 37, 120, 0, 0, 639, 479);
    EXPECT_TRUE(left.visible);
    EXPECT_EQ(left.x1, 0);
    EXPECT_EQ(left.y1, 146);
    EXPECT_EQ(left.x2, 37);
    EXPECT_EQ(left.y2, 120);
    EXPECT_EQ(left.phase, 33);

    // Only the first end's move counts: it moves 100, and the second end's move from 800 back to
    // 639 adds nothing.
    const clip_result both = clip_line(-100, 240, 800, 240, 0, 0, 639, 479);
    EXPECT_TRUE(both.visible);
    EXPECT_EQ(both.x1, 0);
    EXPECT_EQ(both.x2, 639);
    EXPECT_EQ(both.phase, 100);

    // Steep: the phase is the larger of the two moves.
    const clip_result steep = clip_line(10, -40, 20, 60, 0, 0, 639, 479);
    // The line rises 100 while moving 10, so reaching y 0 takes 40 steps in y and 4 in x, putting
    // the first end at (14, 0).
    EXPECT_TRUE(steep.visible);
    EXPECT_EQ(steep.x1, 14);
    EXPECT_EQ(steep.y1, 0);
    EXPECT_EQ(steep.phase, 40);

    // Through the corner the first end moves 3 in x and 11 in y, so the phase is 11; the far
    // corner is reached from (650, 490) after 11 diagonal steps.
    const clip_result corner = clip_line(-3, -11, 3, 11, 0, 0, 639, 479);
    EXPECT_TRUE(corner.visible);
    EXPECT_EQ(corner.x1, 0);
    EXPECT_EQ(corner.y1, 0);
    EXPECT_EQ(corner.phase, 11);
    const clip_result far_corner = clip_line(650, 490, 639 - 33, 479 - 33, 0, 0, 639, 479);
    EXPECT_TRUE(far_corner.visible);
    EXPECT_EQ(far_corner.x1, 639);
    EXPECT_EQ(far_corner.y1, 479);

    const clip_result point = clip_line(5, 5, 5, 5, 0, 0, 639, 479);
    EXPECT_TRUE(point.visible);
    EXPECT_EQ(point.x1, 5);
    EXPECT_EQ(point.x2, 5);

    EXPECT_FALSE(clip_line(700, 5, 700, 5, 0, 0, 639, 479).visible);
    // End points 2^32 - 1 apart: the differences must not wrap.
    const clip_result wide = clip_line(std::numeric_limits<int32_t>::min(), 7, std::numeric_limits<int32_t>::max(), 7,
                                       0, 0, 639, 479);
    EXPECT_TRUE(wide.visible);
    EXPECT_EQ(wide.x1, 0);
    EXPECT_EQ(wide.y1, 7);
    EXPECT_EQ(wide.x2, 639);
    EXPECT_EQ(wide.y2, 7);
}

TEST_F(lines, rounding_of_end_points) {
    struct round_case {
        float v;
        bool ok;
        int32_t expected;
    };
    // Ties go to the even integer (94.5 to 94, 109.5 to 110, -1.5 to -2); -2^31 fits an int32 and
    // 2^31 does not, so the first is accepted and the second refused, as are infinities and NaN.
    const round_case cases[] = {
        {94.5f, true, 94},
        {109.5f, true, 110},
        {0.5f, true, 0},
        {-0.5f, true, 0},
        {-1.5f, true, -2},
        {2147483520.0f, true, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, true, std::numeric_limits<int32_t>::min()},
        {2147483648.0f, false, 0},
        {-2147483904.0f, false, 0},  // the next float below -2^31
        {inf, false, 0},
        {-inf, false, 0},
        {nan_value, false, 0},
    };
    for (const round_case& c : cases) {
        int32_t out = 12345;
        EXPECT_EQ(round_float_to_int32(c.v, out), c.ok) << c.v;
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << c.v;
        }
    }
}

TEST_F(lines, view_port_offsets_and_clips_the_line) {
    // The line is drawn relative to the view port's corner: (0, 0) lands on (568, 70) and (100, 0)
    // on (668, 70), which the port cuts at 639, leaving 72 pixels.
    set_view_port(568, 70, 639, 370, 0, 0, 1);
    line(0, 0, 100, 0);
    EXPECT_EQ(lit_pixels(), row_of(70, 568, 639));
    // The cursor keeps the point as passed, before the offset.
    EXPECT_EQ(page().cursor_x, 100.0f);
    EXPECT_EQ(page().cursor_y, 0.0f);

    fresh_screen_layer();
    set_screen_mode(12, 0, 0, 0, 0, 1);
    // Here (-5, 3) maps to (95, 103) and (50, 3) to (150, 103); the port's left edge at 100 cuts
    // the first 5 pixels.
    set_view_port(100, 100, 200, 200, 0, 0, 1);
    line(-5, 3, 50, 3);  // starts left of the view port, which cuts it at x 100
    EXPECT_EQ(lit_pixels(), row_of(103, 100, 150));
}

TEST_F(lines, pending_error_changes_neither_pixels_nor_cursor) {
    // With an error pending, neither the line nor the filled box (kind 2) draws or moves the
    // cursor, which stays at (320, 240) where the mode switch left it, and the error code is kept.
    raise_error(illegal_function_call);
    line(0, 0, 100, 100);
    draw_line(0, 0, 50, 50, 0, 2, 0, points_only);
    EXPECT_TRUE(lit_pixels().empty());
    EXPECT_EQ(page().cursor_x, 320.0f);
    EXPECT_EQ(page().cursor_y, 240.0f);
    EXPECT_EQ(pending_error_code(), illegal_function_call);
}

TEST_F(lines, observer_sees_every_call_first_even_while_an_error_is_pending) {
    static std::vector<float> seen;
    // The observer is a global hook called with the coordinates as passed, even while an error is
    // pending; it is set back to nullptr so later tests do not call into this lambda.
    seen.clear();
    draw_line_observer = [](float x1, float y1, float x2, float y2) { seen.insert(seen.end(), {x1, y1, x2, y2}); };
    line(1, 2, 3, 4);
    raise_error(illegal_function_call);
    line(5, 6, 7, 8);
    draw_line_observer = nullptr;
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(lines, given_forms_colour_cursor_and_relative_points) {
    // Colour given: stored AND the colour mask.
    draw_line(0, 0, 3, 0, 28, 0, 0, points_only | line_colour_given);
    // Colour 28 is stored as 12, its low four bits.
    EXPECT_EQ(at(0, 0), 12);
    EXPECT_EQ(at(3, 0), 12);

    // Second point relative to the first.
    draw_line(10, 10, 5, 0, 0, 0, 0, points_only | line_second_relative);
    EXPECT_EQ(page().cursor_x, 15.0f);
    EXPECT_EQ(page().cursor_y, 10.0f);
    // First point from the cursor.
    draw_line(0, 0, 20, 10, 0, 0, 0, 0);
    // First point relative to the cursor.
    draw_line(1, 1, 22, 11, 0, 0, 0, points_only | line_first_relative);
    pixel_list expected = row_of(0, 0, 3);
    for (pixel p : row_of(10, 10, 20)) expected.push_back(p);
    expected.emplace_back(21, 11);
    expected.emplace_back(22, 11);
    EXPECT_EQ(lit_pixels(), sorted(expected));
    EXPECT_EQ(at(15, 10), 15);
}

TEST_F(lines, boxes_are_clipped_to_the_view_port) {
    // Kind 1 draws the outline of the box with corners (2, 2) and (5, 4).
    draw_line(2, 2, 5, 4, 0, 1, 0, points_only);
    pixel_list outline;
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 5; ++x)
            if (y == 2 || y == 4 || x == 2 || x == 5) outline.emplace_back(x, y);
    EXPECT_EQ(lit_pixels(), outline);

    fresh_screen_layer();
    set_screen_mode(12, 0, 0, 0, 0, 1);
    set_view_port(10, 10, 12, 11, 0, 0, 1);
    // Kind 2 fills the box; corners far outside the port are clipped, so all six pixels of the 3
    // by 2 port take colour 9.
    draw_line(-100, -100, 100, 100, 9, 2, 0, points_only | line_colour_given);
    EXPECT_EQ(lit_pixels(), (pixel_list{{10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}}));
    EXPECT_EQ(at(11, 11), 9);

    // An unknown kind is refused and leaves the cursor.
    draw_line(1, 1, 2, 2, 0, 3, 0, points_only);
    EXPECT_EQ(pending_error_code(), illegal_function_call);
    EXPECT_EQ(page().cursor_x, 100.0f);
}

// Whatever the end points, no pixel outside the view port is written. The page starts
// black, so one scan after the whole batch finds any stray pixel; the culprit is then
// found by drawing the lines again one by one.
TEST_F(lines, never_write_outside_the_view_port) {
    // A fixed seed makes every run draw the same batch, so a failure repeats.
    std::mt19937 rng(20240611u);
    const float extremes[] = {-inf,         inf,          nan_value,     -2147483648.0f, 2147483520.0f,
                              2147483648.0f, -1e10f,      1e10f,         -1.0f,          0.0f,
                              0.5f,         -0.5f,        639.5f,        640.0f,         479.5f,
                              480.0f,       -1e6f,        1e6f,          1073741824.0f,  -1073741824.0f};
    // Coordinates are relative to the view port's corner; extent is its width or height
    // less one. Points near the edges make lines that graze the corners.
    auto coordinate = [&](int extent) -> float {
        // Five kinds of coordinate: an extreme, a moderate float, a float far beyond int32, an
        // integer from -380 to 1019, or a value within 20 of either edge, optionally plus a half.
        switch (rng() % 5) {
            case 0: return extremes[rng() % std::size(extremes)];
            case 1: return std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(rng);
            case 2: return std::uniform_real_distribution<float>(-3e9f, 3e9f)(rng);
            case 3: return static_cast<float>(static_cast<int>(rng() % 1400) - 380);
            default: {
                const int edge = (rng() % 2) ? 0 : extent;
                return static_cast<float>(edge + static_cast<int>(rng() % 41) - 20) + ((rng() % 2) ? 0.5f : 0.0f);
            }
        }
    };
    struct port { int x1, y1, x2, y2; };
    const port ports[] = {{0, 0, 639, 479}, {100, 50, 300, 200}, {568, 70, 639, 370}, {5, 5, 5, 5}, {0, 479, 639, 479}};
    for (const port& vp : ports) {
        SCOPED_TRACE(::testing::Message() << "view port " << vp.x1 << "," << vp.y1 << " to " << vp.x2 << "," << vp.y2);
        fresh_screen_layer();
        set_screen_mode(12, 0, 0, 0, 0, 1);
        set_view_port(vp.x1, vp.y1, vp.x2, vp.y2, 0, 0, 1);
        std::vector<std::array<float, 4>> batch;
        // w and h are the port's width and height less one, the extents coordinate expects; near
        // picks a value within 10 of a given corner coordinate, optionally plus a half.
        const int w = vp.x2 - vp.x1, h = vp.y2 - vp.y1;
        auto near = [&](int at) { return static_cast<float>(at + static_cast<int>(rng() % 21) - 10) + ((rng() % 2) ? 0.5f : 0.0f); };
        for (int n = 0; n < 4000; ++n) {
            // Of the 4000 lines per port, odd n gives a random line and even n one whose ends both
            // lie near the same corner.
            if (n % 2) {
                batch.push_back({coordinate(w), coordinate(h), coordinate(w), coordinate(h)});
            } else {
                const int cx = (rng() % 2) ? 0 : w, cy = (rng() % 2) ? 0 : h;  // lines grazing a corner
                batch.push_back({near(cx), near(cy), near(cx), near(cy)});
            }
        }
        // Scans the whole 640 by 480 page for a lit pixel outside the port.
        auto stray = [](const port& p) {
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    if ((x < p.x1 || x > p.x2 || y < p.y1 || y > p.y2) && pixel_load(page().pixels + 640 * y + x) != 0)
                        return true;
            return false;
        };
        for (const auto& l : batch) line(l[0], l[1], l[2], l[3]);
        // A clean page after the whole batch moves on to the next port; only a stray pixel
        // triggers the line-by-line search.
        if (!stray(vp)) continue;
        for (const auto& l : batch) {
            // Clearing the page before each line lets the first stray pixel name the one line that
            // wrote it.
            pixels_fill(page().pixels, 0, 640 * 480);
            line(l[0], l[1], l[2], l[3]);
            ASSERT_FALSE(stray(vp)) << "line " << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
        }
    }
}

}  // namespace
