/*
 * Sets the page's view port and clears the page or just the port. set_view_port writes the
 * corners, offsets and coordinate mode into the page record, and clear_screen reads that mode: 0
 * clears the whole page, 1 only the view port. Both functions return at once while an error is
 * pending, and both mask colours with the page's colour mask before filling.
 */
#include "screen/core/view_port.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "screen/core/errors.hpp"
#include "screen/core/page.hpp"

namespace {

// set_view_port's given-mask bits.
constexpr int32_t corners_given = 1;
constexpr int32_t corners_absolute = 2;
constexpr int32_t fill_given = 4;
constexpr int32_t border_given = 8;

// clear_screen's given-mask bits.
constexpr int32_t colour_given = 2;

// Corners are inclusive and must lie on the page with x1 <= x2, y1 <= y2: x1 = 2, x2 = 5 fills 4
// pixels of each row.
void fill_rectangle(image_record& pg, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t value) {
    const size_t width = pg.width;
    const size_t span = static_cast<size_t>(x2 - x1 + 1);
    for (int32_t y = y1; y <= y2; ++y) pixels_fill(pg.pixels + width * static_cast<size_t>(y) + x1, value, span);
}

// A one-pixel frame just outside the view port, as far as it lies on the page.
void draw_border(image_record& pg, uint8_t value) {
    // Each side is drawn only where it lies on the page, and the top and bottom rows are clipped
    // to the page's columns. A port with view_x1 = 0 gives left = -1, so no left column is drawn
    // and the top row starts at column 0.
    const int32_t left = pg.view_x1 - 1, right = pg.view_x2 + 1;
    const int32_t top = pg.view_y1 - 1, bottom = pg.view_y2 + 1;
    const int32_t w = pg.width, h = pg.height;
    const int32_t from_x = std::max(left, 0), to_x = std::min(right, w - 1);
    const int32_t from_y = std::max(top, 0), to_y = std::min(bottom, h - 1);
    if (top >= 0) fill_rectangle(pg, from_x, top, to_x, top, value);
    if (bottom < h) fill_rectangle(pg, from_x, bottom, to_x, bottom, value);
    if (left >= 0) fill_rectangle(pg, left, from_y, left, to_y, value);
    if (right < w) fill_rectangle(pg, right, from_y, right, to_y, value);
}

}  // namespace

void set_view_port(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border, int32_t given) {
    if (error_pending()) return;
    image_record& pg = page();

    if (!(given & corners_given)) {
        // No corners: back to the whole page, as the page was made.
        pg.view_x1 = 0;
        pg.view_y1 = 0;
        pg.view_x2 = pg.width - 1;
        pg.view_y2 = pg.height - 1;
        pg.view_offset_x = 0;
        pg.view_offset_y = 0;
        pg.coordinate_mode = 0;
        return;
    }

    const int32_t w = pg.width, h = pg.height;
    // Any corner off the page raises the error before the page changes.
    const bool on_page = (x1 >= 0) & (x1 < w) & (x2 >= 0) & (x2 < w) & (y1 >= 0) & (y1 < h) & (y2 >= 0) & (y2 < h);
    if (!on_page) {
        raise_error(illegal_function_call);
        return;
    }
    // Corners may come in either order; fill_rectangle needs them sorted.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);

    pg.view_x1 = x1;
    pg.view_y1 = y1;
    pg.view_x2 = x2;
    pg.view_y2 = y2;
    // Relative corners take the port's top-left as offset; absolute ones keep zero.
    if (given & corners_absolute) {
        pg.view_offset_x = 0;
        pg.view_offset_y = 0;
    } else {
        pg.view_offset_x = x1;
        pg.view_offset_y = y1;
    }
    pg.coordinate_mode = 1;

    // The border lies just outside the port, so the fill never covers it.
    if (given & fill_given) fill_rectangle(pg, x1, y1, x2, y2, static_cast<uint8_t>(fill & pg.colour_mask));
    if (given & border_given) draw_border(pg, static_cast<uint8_t>(border & pg.colour_mask));
}

void clear_screen(int32_t method, uint32_t colour, int32_t given) {
    // Every method clears the same way: the program never asks for one.
    (void)method;
    if (error_pending()) return;
    image_record& pg = page();

    const uint32_t fill = (given & colour_given) ? colour : pg.background;
    const uint8_t value = static_cast<uint8_t>(fill & pg.colour_mask);

    pg.text_row = pg.top_text_row;
    pg.text_column = 1;
    // The cursor leaves the row that the held line end belonged to, so the hold goes too.
    pg.held_line_end = 0;

    if (pg.coordinate_mode == 0) {
        // Whole page: the cursor goes to the page's centre, 640 by 400 giving (320, 200).
        pixels_fill(pg.pixels, value, static_cast<size_t>(pg.width) * pg.height);
        pg.cursor_x = static_cast<float>(pg.width) / 2.0f;
        pg.cursor_y = static_cast<float>(pg.height) / 2.0f;
        return;
    }
    fill_rectangle(pg, pg.view_x1, pg.view_y1, pg.view_x2, pg.view_y2, value);
    // The cursor is half the port's size, not its page centre: a port spanning x 100..199 gives
    // 50.
    pg.cursor_x = static_cast<float>(pg.view_x2 - pg.view_x1 + 1) / 2.0f;
    pg.cursor_y = static_cast<float>(pg.view_y2 - pg.view_y1 + 1) / 2.0f;
}
