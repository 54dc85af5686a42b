/*
 * Declares the view port and screen-clearing entry points.
 */
#pragma once
#include <cstdint>

void set_view_port(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border, int32_t given);
void clear_screen(int32_t method, uint32_t colour, int32_t given);
