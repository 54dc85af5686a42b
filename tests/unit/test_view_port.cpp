// The view port and clearing: which pixels a clearing touches, where it leaves the
// cursors, and how a rejected view port leaves the earlier one in force.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "screen/core/errors.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"
#include "screen/core/view_port.hpp"
#include "screen/headless/headless.hpp"

namespace {

// Passed as set_view_port's last argument, it makes the four numbers corners of a port and leaves
// coordinate mode 1 on the page; passing 0 instead, as no_corners_returns_to_the_whole_page does,
// restores the full page with mode 0.
constexpr int32_t corners = 1;

// The helpers assume a page of 640 by 480 pixels, one byte each, stored row after row.
class view_port : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_screen_layer();
        set_screen_mode(12, 0, 0, 0, 0, 1);
        // With an error pending, later calls change nothing (see pending_error_changes_nothing),
        // so a failed mode set must stop the test here.
        ASSERT_FALSE(error_pending());
    }

    // There is no bounds check, so x must be in 0..639 and y in 0..479; for example, (600, 371)
    // reads byte 640 * 371 + 600 = 238040.
    static uint8_t at(int x, int y) { return pixel_load(page().pixels + 640 * y + x); }
    // This fills all 307200 bytes, so any pixel a clear misses still shows v.
    static void paint_page(uint8_t v) { pixels_fill(page().pixels, v, 640 * 480); }

    // Counts the pixels inside and outside a rectangle that hold the given value.
    struct split_count { long inside = 0, outside = 0; };
    // Both bounds are inclusive: the rectangle 10,20 to 19,29 holds 10 * 10 = 100 pixels.
    static split_count count(uint8_t v, int x1, int y1, int x2, int y2) {
        split_count c;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) == v) ++((x >= x1 && x <= x2 && y >= y1 && y <= y2) ? c.inside : c.outside);
        return c;
    }

    // The defaulted == compares all seven fields, so a call that changes any one of them fails the
    // comparison.
    struct port_state {
        int32_t x1, y1, x2, y2, offset_x, offset_y;
        uint8_t mode;
        bool operator==(const port_state&) const = default;
    };
    static port_state state() {
        const image_record& p = page();
        return {p.view_x1, p.view_y1, p.view_x2, p.view_y2, p.view_offset_x, p.view_offset_y, p.coordinate_mode};
    }
};

TEST_F(view_port, corners_in_either_order_set_the_same_port_and_offset) {
    set_view_port(0, 70, 86, 370, 0, 0, corners);
    const port_state forward = state();
    // The offset is the port's top-left corner, here 0,70.
    EXPECT_EQ(forward, (port_state{0, 70, 86, 370, 0, 70, 1}));

    set_view_port(86, 370, 0, 70, 0, 0, corners);
    EXPECT_EQ(state(), forward);
    // Swapping only the x corners must normalise to the same port as well.
    set_view_port(86, 70, 0, 370, 0, 0, corners);
    EXPECT_EQ(state(), forward);
    EXPECT_FALSE(error_pending());
}

TEST_F(view_port, corner_off_the_page_raises_error_5_and_keeps_the_earlier_port) {
    struct bad { int32_t x1, y1, x2, y2; };
    // Each case has exactly one corner coordinate off the page: 640 and 480 are one past the last
    // column and row, and -1 and the int32 extremes lie the other side.
    const bad cases[] = {
        {640, 70, 600, 370}, {0, 480, 86, 370}, {-1, 70, 86, 370}, {0, 70, 86, -1},
        {0, 0, 640, 479},    {0, 0, 639, 480},  {INT32_MIN, 0, 5, 5}, {0, 0, INT32_MAX, 5},
    };
    // This port differs from the whole page, so a rejection that reset the port would be seen.
    set_view_port(568, 70, 639, 370, 0, 0, corners);
    const port_state before = state();
    page().text_row = 7;
    page().held_line_end = 1;
    for (const bad& b : cases) {
        SCOPED_TRACE(::testing::Message() << b.x1 << "," << b.y1 << " to " << b.x2 << "," << b.y2);
        set_view_port(b.x1, b.y1, b.x2, b.y2, 0, 0, corners);
        EXPECT_EQ(pending_error_code(), illegal_function_call);
        EXPECT_EQ(state(), before);
        // Without this, the next call would meet an already pending error and change nothing, so
        // it would pass without being tested.
        clear_pending_error();
    }
    // Setting a view port leaves the text cursor and its held line end alone.
    EXPECT_EQ(page().text_row, 7);
    EXPECT_EQ(page().held_line_end, 1);
}

TEST_F(view_port, whole_page_corners_are_accepted) {
    set_view_port(0, 0, 639, 479, 0, 0, corners);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(state(), (port_state{0, 0, 639, 479, 0, 0, 1}));
}

TEST_F(view_port, clearing_without_a_view_port_blackens_the_whole_page) {
    paint_page(7);
    page().text_row = 12;
    page().text_column = 40;
    page().cursor_x = 3.0f;
    page().cursor_y = 4.0f;
    clear_screen(0, 0, 0);
    // 640 * 480 = 307200, so every pixel on the page is black.
    EXPECT_EQ(count(0, 0, 0, 639, 479).inside, 307200);
    EXPECT_EQ(page().text_row, 1);
    EXPECT_EQ(page().text_column, 1);
    // The graphics cursor lands at the page's centre, half of 640 and half of 480.
    EXPECT_EQ(page().cursor_x, 320.0f);
    EXPECT_EQ(page().cursor_y, 240.0f);
}

TEST_F(view_port, clearing_fills_exactly_the_view_port) {
    struct rect_case {
        int32_t x1, y1, x2, y2;
        float centre_x, centre_y;
    };
    // The centres are half the port's width and height in pixels, measured from its corner:
    // 568..639 is 72 wide, giving 36, and 70..370 is 301 high, giving 150.5.
    const rect_case cases[] = {
        {568, 70, 639, 370, 36.0f, 150.5f},
        {0, 70, 86, 370, 43.5f, 150.5f},
        {5, 5, 5, 5, 0.5f, 0.5f},
        {0, 0, 639, 479, 320.0f, 240.0f},
    };
    for (const rect_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        paint_page(15);
        set_view_port(c.x1, c.y1, c.x2, c.y2, 0, 0, corners);
        clear_screen(0, 0, 0);
        const split_count black = count(0, c.x1, c.y1, c.x2, c.y2);
        // For the first case this is 72 * 301 = 21672.
        EXPECT_EQ(black.inside, static_cast<long>(c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1));
        EXPECT_EQ(black.outside, 0);
        EXPECT_EQ(page().cursor_x, c.centre_x);
        EXPECT_EQ(page().cursor_y, c.centre_y);
        // Clearing never changes the view port.
        EXPECT_EQ(state(), (port_state{c.x1, c.y1, c.x2, c.y2, c.x1, c.y1, 1}));
    }
}

TEST_F(view_port, right_margin_clear_keeps_its_neighbours) {
    paint_page(15);
    set_view_port(568, 70, 639, 370, 0, 0, corners);
    clear_screen(0, 0, 0);
    // These are the pixels just outside the left, bottom and top edges; the last two checks are
    // the port's own opposite corners.
    EXPECT_EQ(at(567, 200), 15);
    EXPECT_EQ(at(600, 371), 15);
    EXPECT_EQ(at(600, 69), 15);
    EXPECT_EQ(at(568, 70), 0);
    EXPECT_EQ(at(639, 370), 0);
}

TEST_F(view_port, clearing_uses_the_background_and_homes_the_text_cursor_to_the_text_view) {
    page().background = 0x19;  // stored AND the colour mask
    page().top_text_row = 30;
    page().bottom_text_row = 30;
    page().text_row = 30;
    page().text_column = 80;
    page().held_line_end = 1;
    set_view_port(10, 20, 19, 29, 0, 0, corners);
    clear_screen(0, 0, 0);
    // Background 0x19 under the mask gives 9 in all 100 pixels.
    EXPECT_EQ(count(9, 10, 20, 19, 29).inside, 100);
    EXPECT_EQ(count(9, 10, 20, 19, 29).outside, 0);
    // The text view is row 30 only, so homing keeps row 30 and resets the column to 1.
    EXPECT_EQ(page().text_row, 30);
    EXPECT_EQ(page().text_column, 1);
    EXPECT_EQ(page().held_line_end, 0);  // the held line end is cancelled
}

TEST_F(view_port, pending_error_changes_nothing) {
    paint_page(15);
    page().text_row = 9;
    raise_error(illegal_function_call);
    set_view_port(5, 5, 10, 10, 0, 0, corners);
    clear_screen(0, 0, 0);
    EXPECT_EQ(state(), (port_state{0, 0, 639, 479, 0, 0, 0}));
    EXPECT_EQ(count(15, 0, 0, 639, 479).inside, 307200);
    EXPECT_EQ(page().text_row, 9);
    // The graphics cursor keeps the 320 that the fixture's page started with.
    EXPECT_EQ(page().cursor_x, 320.0f);
}

TEST_F(view_port, no_corners_returns_to_the_whole_page) {
    set_view_port(568, 70, 639, 370, 0, 0, corners);
    set_view_port(0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(state(), (port_state{0, 0, 639, 479, 0, 0, 0}));
}

TEST_F(view_port, text_is_drawn_in_full_outside_the_view_port) {
    set_view_port(568, 70, 639, 370, 0, 0, corners);
    clear_screen(0, 0, 0);
    // Painting 4 first means a cell pixel left unwritten would still read 4 instead of 15 or 0.
    paint_page(4);  // so that every pixel of the cells is seen to be written
    locate_text_cursor(1, 1, 0, 0, 0, 3);
    const uint32_t mark = temp_string_mark();
    print_string(string_from_literal("AB", 2), 0);
    // Going back to the mark drops the temporary text that was made for printing.
    release_temp_strings(mark, 0);
    for (int cell = 0; cell < 2; ++cell) {
        const uint8_t code = static_cast<uint8_t>('A' + cell);
        for (int r = 0; r < 16; ++r)
            for (int p = 0; p < 8; ++p)
                ASSERT_EQ(at(8 * cell + p, r), vga_font[code][r][p] ? 15 : 0) << "cell " << cell << " " << p << "," << r;
    }
    // The pixel just right of the second 8-pixel cell shows that drawing stopped after two cells.
    EXPECT_EQ(at(16, 0), 4);
}

}  // namespace
