#include "screen/core/lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "screen/core/errors.hpp"
#include "screen/core/page.hpp"

void (*draw_line_observer)(float x1, float y1, float x2, float y2) = nullptr;

namespace {

constexpr uint32_t solid_style = 0xFFFF;
constexpr int32_t line_kind = 0;
constexpr int32_t box_outline_kind = 1;
constexpr int32_t box_filled_kind = 2;

inline uint32_t rotate_left(uint32_t v, unsigned n) {
    n &= 31;
    return (v << n) | (v >> ((32 - n) & 31));
}

// Nearest whole number, ties to even (the current rounding mode); INT32_MIN for NaN,
// infinities and values beyond int32, as the processor's own conversion gives.
inline int32_t nearest_even(float v) {
#if defined(__SSE__)
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::nearbyint(v));
#endif
}

// The minor coordinate of a pixel: half away from zero. Widening to double keeps the
// half-addition exact (in float, 0.49999997 + 0.5 would round up to 1).
inline int32_t nearest_half_away(float v) {
    const double d = v;
    return static_cast<int32_t>(d >= 0 ? d + 0.5 : d - 0.5);
}

// base + step * slope, evaluated with the 64-bit significand and kept as a double:
// the edge tests compare this double, so it must not be rounded any other way.
inline double crossing(int64_t base, int64_t step, double slope_value) {
    const long double c = static_cast<long double>(base) + static_cast<long double>(step) * static_cast<long double>(slope_value);
    return static_cast<double>(c);
}

// The crossing as a pixel coordinate: to single first, then to the nearest whole number.
inline int32_t crossing_pixel(double c) { return nearest_even(static_cast<float>(c)); }

inline bool inside(int64_t x, int64_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return (x >= left) & (x <= right) & (y >= top) & (y <= bottom);
}

// The four edge tries round their slopes, so a line that enters exactly through a corner
// of the view port (or within rounding of one) can fail all of them: from (-3, -11) to
// (3, 11) both crossings come out a hair below 0. Such a line would vanish although it
// runs through the view port, so when every try has failed, this decides exactly, in
// integers, whether the walk from (x, y) to (to_x, to_y) meets the view port at all, and
// if so moves (x, y) to where it enters. Any line that a try takes never gets here.
bool enter_at_corner(int32_t& x, int32_t& y, int32_t to_x, int32_t to_y, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
    const int64_t dx = static_cast<int64_t>(to_x) - x;
    const int64_t dy = static_cast<int64_t>(to_y) - y;
    // The walk is (x + t dx, y + t dy) for t in [0, 1]; each edge bounds t by p t <= q.
    // The entry is the largest lower bound, kept as the fraction enter_num / enter_den.
    __int128 enter_num = 0, enter_den = 1, leave_num = 1, leave_den = 1;
    const int64_t p[4] = {-dx, dx, -dy, dy};
    const int64_t q[4] = {static_cast<int64_t>(x) - left, static_cast<int64_t>(right) - x,
                          static_cast<int64_t>(y) - top, static_cast<int64_t>(bottom) - y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else if (p[i] < 0) {  // t >= q / p = (-q) / (-p)
            const __int128 num = -q[i], den = -p[i];
            if (num * enter_den > enter_num * den) enter_num = num, enter_den = den;
        } else {  // t <= q / p
            const __int128 num = q[i], den = p[i];
            if (num * leave_den < leave_num * den) leave_num = num, leave_den = den;
        }
    }
    if (enter_num * leave_den > leave_num * enter_den) return false;
    const long double t = static_cast<long double>(enter_num) / static_cast<long double>(enter_den);
    const long double ex = static_cast<long double>(x) + t * static_cast<long double>(dx);
    const long double ey = static_cast<long double>(y) + t * static_cast<long double>(dy);
    x = static_cast<int32_t>(std::clamp<long double>(std::nearbyint(ex), left, right));
    y = static_cast<int32_t>(std::clamp<long double>(std::nearbyint(ey), top, bottom));
    return true;
}

// Moves the end point (x, y), which lies outside the view port, to where the line walked
// from it towards (to_x, to_y) enters the view port. False when it never does.
bool move_onto_edge(int32_t& x, int32_t& y, int32_t to_x, int32_t to_y, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    // Differences in 64 bits: end points may be up to 2^32 apart.
    const int64_t dx = static_cast<int64_t>(to_x) - x;
    const int64_t dy = static_cast<int64_t>(to_y) - y;
    // a = dx / |dy| has the sign of dx and b = dy / |dx| that of dy (an infinity when the
    // divisor is 0, never NaN, since the points differ), so the sign tests use dx and dy and
    // only the slope that a crossing needs is formed; its divisor is never 0 there.
    if (x > right && dx < 0) {
        const double c = crossing(y, static_cast<int64_t>(x) - right, static_cast<double>(dy) / static_cast<double>(-dx));
        if (c >= top && c <= bottom) {
            x = right;
            y = crossing_pixel(c);
            return true;
        }
    }
    if (x < left && dx > 0) {
        const double c = crossing(y, static_cast<int64_t>(left) - x, static_cast<double>(dy) / static_cast<double>(dx));
        if (c >= top && c <= bottom) {
            x = left;
            y = crossing_pixel(c);
            return true;
        }
    }
    if (y < top && dy > 0) {
        const double c = crossing(x, static_cast<int64_t>(top) - y, static_cast<double>(dx) / static_cast<double>(dy));
        if (c >= left && c <= right) {
            x = crossing_pixel(c);
            y = top;
            return true;
        }
    }
    if (y > bottom && dy < 0) {
        const double c = crossing(x, static_cast<int64_t>(y) - bottom, static_cast<double>(dx) / static_cast<double>(-dy));
        if (c >= left && c <= right) {
            x = crossing_pixel(c);
            y = bottom;
            return true;
        }
    }
    return enter_at_corner(x, y, to_x, to_y, left, top, right, bottom);
}

// Walks the major axis one pixel at a time, accumulating the minor coordinate in single
// precision. `along` steps one pixel along the major axis, `across` one along the minor.
template <bool patterned>
void walk(uint8_t* first, ptrdiff_t along, ptrdiff_t across, int32_t count, float v, float increment,
          uint32_t pattern, uint8_t value) {
    for (int32_t n = 0; n <= count; ++n) {
        const ptrdiff_t minor = nearest_half_away(v);
        if constexpr (patterned) {
            pattern = rotate_left(pattern, 1);
            if (pattern & 1) pixel_store(first + minor * across, value);
        } else {
            pixel_store(first + minor * across, value);
        }
        first += along;
        v = v + increment;
    }
}

// Draws the pixel line between two pixel points, clipped to the page's view port.
[[gnu::noinline]] void draw_pixel_line(image_record& pg, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       uint32_t colour, uint32_t style) {
    const clip_result clip = clip_line(x1, y1, x2, y2, pg.view_x1, pg.view_y1, pg.view_x2, pg.view_y2);
    if (!clip.visible) return;
    x1 = clip.x1;
    y1 = clip.y1;
    x2 = clip.x2;
    y2 = clip.y2;

    // The pixels that clipping removed still count in the pattern, so that a dashed
    // line keeps its dashes where the page edge cuts it.
    uint32_t pattern = (style & 0xFFFFu) * 0x10001u;
    pattern = rotate_left(pattern, static_cast<unsigned>(clip.phase & 15));

    // set_pixel, with the page looked up once for the whole line rather than per pixel.
    const ptrdiff_t width = pg.width;
    const uint8_t value = static_cast<uint8_t>(colour & pg.colour_mask);

    const int32_t dx = x2 >= x1 ? x2 - x1 : x1 - x2;
    const int32_t dy = y2 >= y1 ? y2 - y1 : y1 - y2;
    uint8_t* first;
    ptrdiff_t along, across;
    int32_t count;
    float v, increment;
    if (dx > dy) {
        first = pg.pixels + x1;
        along = x2 >= x1 ? 1 : -1;
        across = width;
        count = dx;
        v = static_cast<float>(y1);
        increment = static_cast<float>(y2 - y1) / static_cast<float>(dx);
    } else {
        // Also for dx == dy and for a single point (dy == 0: the increment is never used).
        first = pg.pixels + width * y1;
        along = y2 >= y1 ? width : -width;
        across = 1;
        count = dy;
        v = static_cast<float>(x1);
        increment = dy == 0 ? 0.0f : static_cast<float>(x2 - x1) / static_cast<float>(dy);
    }
    // A solid line sets every pixel whatever the phase: no pattern to turn.
    if (pattern == 0xFFFFFFFFu)
        walk<false>(first, along, across, count, v, increment, pattern, value);
    else
        walk<true>(first, along, across, count, v, increment, pattern, value);
    page_touched();
}

// The four coordinates as pixels, with the view offset while a view port is set.
// False when one of them has no pixel coordinate.
inline bool to_pixels(const image_record& pg, float x1, float y1, float x2, float y2, int32_t out[4]) {
    out[0] = nearest_even(x1);
    out[1] = nearest_even(y1);
    out[2] = nearest_even(x2);
    out[3] = nearest_even(y2);
    // The conversion gives INT32_MIN for NaN, infinities and values beyond int32, so only
    // that result needs a second look (it is also the true value of -2^31).
    constexpr int32_t indefinite = std::numeric_limits<int32_t>::min();
    if ((out[0] == indefinite) | (out[1] == indefinite) | (out[2] == indefinite) | (out[3] == indefinite)) {
        int32_t ignored;
        const bool ok = round_float_to_int32(x1, ignored) && round_float_to_int32(y1, ignored) &&
                        round_float_to_int32(x2, ignored) && round_float_to_int32(y2, ignored);
        if (!ok) return false;
    }
    if (pg.coordinate_mode == 1) {
        // An offset that carries a coordinate beyond int32 leaves it without a pixel, too.
        const int64_t sx1 = static_cast<int64_t>(out[0]) + pg.view_offset_x;
        const int64_t sy1 = static_cast<int64_t>(out[1]) + pg.view_offset_y;
        const int64_t sx2 = static_cast<int64_t>(out[2]) + pg.view_offset_x;
        const int64_t sy2 = static_cast<int64_t>(out[3]) + pg.view_offset_y;
        constexpr int64_t lo = std::numeric_limits<int32_t>::min();
        constexpr int64_t hi = std::numeric_limits<int32_t>::max();
        if (sx1 < lo || sx1 > hi || sy1 < lo || sy1 > hi || sx2 < lo || sx2 > hi || sy2 < lo || sy2 > hi) return false;
        out[0] = static_cast<int32_t>(sx1);
        out[1] = static_cast<int32_t>(sy1);
        out[2] = static_cast<int32_t>(sx2);
        out[3] = static_cast<int32_t>(sy2);
    }
    return true;
}

// The coordinates to pixels, then clipping and rasterising. The coil loops draw many lines
// wholly beside the page: they are turned away here, before any call, by the same tests
// that clipping would make first.
inline void line_pixels(image_record& pg, float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style) {
    int32_t p[4];
    if (!to_pixels(pg, x1, y1, x2, y2, p)) return;
    const bool beside = ((p[0] < pg.view_x1) & (p[2] < pg.view_x1)) | ((p[0] > pg.view_x2) & (p[2] > pg.view_x2)) |
                        ((p[1] < pg.view_y1) & (p[3] < pg.view_y1)) | ((p[1] > pg.view_y2) & (p[3] > pg.view_y2));
    if (beside) return;
    draw_pixel_line(pg, p[0], p[1], p[2], p[3], colour, style);
}

void draw_box_outline(image_record& pg, const int32_t p[4], uint32_t colour, uint32_t style) {
    draw_pixel_line(pg, p[0], p[1], p[2], p[1], colour, style);
    draw_pixel_line(pg, p[2], p[1], p[2], p[3], colour, style);
    draw_pixel_line(pg, p[2], p[3], p[0], p[3], colour, style);
    draw_pixel_line(pg, p[0], p[3], p[0], p[1], colour, style);
}

// A filled box is solid: the style applies to lines and outlines only.
void draw_box_filled(image_record& pg, const int32_t p[4], uint32_t colour) {
    const int32_t left = std::max(std::min(p[0], p[2]), pg.view_x1);
    const int32_t right = std::min(std::max(p[0], p[2]), pg.view_x2);
    const int32_t top = std::max(std::min(p[1], p[3]), pg.view_y1);
    const int32_t bottom = std::min(std::max(p[1], p[3]), pg.view_y2);
    if (left > right || top > bottom) return;
    const uint8_t value = static_cast<uint8_t>(colour & pg.colour_mask);
    const size_t width = pg.width;
    for (int32_t y = top; y <= bottom; ++y)
        pixels_fill(pg.pixels + width * static_cast<size_t>(y) + left, value, static_cast<size_t>(right - left + 1));
}

}  // namespace

bool round_float_to_int32(float v, int32_t& out) {
    // -2^31 is a float; the largest float below 2^31 is 2^31 - 128. NaN fails both tests.
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return false;
    out = nearest_even(v);
    return true;
}

clip_result clip_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t left, int32_t top, int32_t right,
                      int32_t bottom) {
    clip_result r;
    const bool same = (x1 == x2) & (y1 == y2);
    if (inside(x1, y1, left, top, right, bottom)) {
        if (same) {
            r.visible = true;
            r.x1 = r.x2 = x1;
            r.y1 = r.y2 = y1;
            return r;
        }
    } else {
        // The common case of a line far off the page ends here, after a handful of compares.
        const bool off = same | ((x1 < left) & (x2 < left)) | ((x1 > right) & (x2 > right)) |
                         ((y1 < top) & (y2 < top)) | ((y1 > bottom) & (y2 > bottom));
        if (off) return r;
        const int32_t old_x1 = x1, old_y1 = y1;
        if (!move_onto_edge(x1, y1, x2, y2, left, top, right, bottom)) return r;
        const int64_t moved_x = std::abs(static_cast<int64_t>(old_x1) - x1);
        const int64_t moved_y = std::abs(static_cast<int64_t>(old_y1) - y1);
        r.phase = std::max(moved_x, moved_y);
    }
    if (!inside(x2, y2, left, top, right, bottom) && !move_onto_edge(x2, y2, x1, y1, left, top, right, bottom))
        return r;
    r.visible = true;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    return r;
}

void draw_line_pixels(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style) {
    line_pixels(page(), x1, y1, x2, y2, colour, style);
}

void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind, uint32_t style, int32_t given) {
    if (draw_line_observer) draw_line_observer(x1, y1, x2, y2);
    if (error_pending()) return;
    if (kind < line_kind || kind > box_filled_kind) {
        raise_error(illegal_function_call);
        return;
    }
    image_record& pg = page();

    float first_x = pg.cursor_x, first_y = pg.cursor_y;
    if (given & line_first_point_given) {
        if (given & line_first_relative) {
            first_x = pg.cursor_x + x1;
            first_y = pg.cursor_y + y1;
        } else {
            first_x = x1;
            first_y = y1;
        }
    }
    float second_x = x2, second_y = y2;
    if (given & line_second_relative) {
        second_x = first_x + x2;
        second_y = first_y + y2;
    }
    // The cursor passes through the first point to the second; only the second remains.
    // It moves even when nothing turns out to be visible.
    pg.cursor_x = second_x;
    pg.cursor_y = second_y;

    const uint32_t line_colour = (given & line_colour_given) ? colour : pg.foreground;
    const uint32_t line_style = (given & line_style_given) ? (style & 0xFFFFu) : solid_style;

    if (kind == line_kind) {
        line_pixels(pg, first_x, first_y, second_x, second_y, line_colour, line_style);
        return;
    }
    int32_t p[4];
    if (!to_pixels(pg, first_x, first_y, second_x, second_y, p)) return;
    if (kind == box_outline_kind)
        draw_box_outline(pg, p, line_colour, line_style);
    else
        draw_box_filled(pg, p, line_colour);
}
