#pragma once
#include <cstdint>

// draw_line's given-mask bits.
inline constexpr int32_t line_first_point_given = 1;
inline constexpr int32_t line_second_relative = 2;
inline constexpr int32_t line_first_relative = 4;
inline constexpr int32_t line_colour_given = 8;
inline constexpr int32_t line_style_given = 16;

void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind, uint32_t style, int32_t given);

// Inside the screen layer.
void draw_line_pixels(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style);
// Nearest whole number, ties to even; false when v is infinite, NaN or outside int32.
bool round_float_to_int32(float v, int32_t& out);

struct clip_result {
    bool visible = false;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int64_t phase = 0;
};
clip_result clip_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t left, int32_t top, int32_t right,
                      int32_t bottom);

// Test hook: when set, called with every draw_line call's end points before anything else.
extern void (*draw_line_observer)(float x1, float y1, float x2, float y2);
