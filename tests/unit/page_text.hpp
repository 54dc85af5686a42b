#pragma once
// Reads text back from a finished page: a cell is a character when its 8x16 pixels are
// exactly that character's glyph, white on black, as opaque printing leaves it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/core/page.hpp"
#include "screen/headless/headless.hpp"

namespace page_text {

inline uint8_t pixel(const headless_result& r, int x, int y) {
    return r.pixels[static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x)];
}

inline bool cell_is_glyph(const headless_result& r, int row, int column, int code) {
    const int x0 = 8 * (column - 1), y0 = 16 * (row - 1);
    for (int gy = 0; gy < 16; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const uint8_t want = vga_font[code][gy][gx] ? 15 : 0;
            if (pixel(r, x0 + gx, y0 + gy) != want) return false;
        }
    return true;
}

// The character in the cell (row and column from 1), printable characters preferred (a
// black cell reads as a blank); '?' when the cell is no glyph at all, such as a drawing.
inline char cell(const headless_result& r, int row, int column) {
    for (int code = 32; code < 127; ++code)
        if (cell_is_glyph(r, row, column, code)) return static_cast<char>(code);
    return '?';
}

// Columns first to last of a row, inclusive.
inline std::string text(const headless_result& r, int row, int first, int last) {
    std::string s;
    for (int c = first; c <= last; ++c) s += cell(r, row, c);
    return s;
}
inline std::string row_text(const headless_result& r, int row) { return text(r, row, 1, 80); }

// Every pixel of the rectangle (corners included) has the colour.
inline bool area_is(const headless_result& r, int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (pixel(r, x, y) != colour) return false;
    return true;
}
inline size_t count_in_area(const headless_result& r, int x1, int y1, int x2, int y2, uint8_t colour) {
    size_t n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pixel(r, x, y) == colour;
    return n;
}

// A row's text without its trailing blanks.
inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// One 13-column field of the results line: a label, its value and the blanks after them.
inline std::string field(const std::string& s) { return s + std::string(s.size() < 13 ? 13 - s.size() : 0, ' '); }

}  // namespace page_text
