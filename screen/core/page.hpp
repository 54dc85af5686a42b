#pragma once
// The screen page: one 640x480, 16-colour image record with an 80x30 text grid,
// at once display, write and read page. The program thread owns it; the renderer
// reads it without a lock, so every pixel access goes through relaxed atomics.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "screen/core/text_store.hpp"

// Everything of an image record but the ownership of its pixels, so that a record's
// state can be copied onto another that keeps its own pixel storage.
struct image_fields {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t mode = 0;
    uint8_t bytes_per_pixel = 1;
    uint8_t bits_per_pixel = 4;
    uint32_t colour_mask = 15;
    uint8_t* pixels = nullptr;  // width*height palette indices, row by row from the top
    std::array<uint32_t, 256> palette{};  // alpha in the top byte, then red, green, blue
    uint32_t foreground = 15;
    uint32_t background = 0;
    uint32_t font = 16;
    uint8_t print_mode = 3;
    int16_t text_row = 1;
    int16_t text_column = 1;
    int16_t top_text_row = 1;
    int16_t bottom_text_row = 29;
    uint8_t held_line_end = 0;
    int32_t view_x1 = 0, view_y1 = 0, view_x2 = 639, view_y2 = 479;
    int32_t view_offset_x = 0, view_offset_y = 0;
    uint8_t coordinate_mode = 0;
    float cursor_x = 320.0f, cursor_y = 240.0f;
};

struct image_record : image_fields {
    std::unique_ptr<uint8_t[]> storage;  // owns pixels (aligned for word-wise copies)
};

extern const std::array<uint32_t, 16> vga_palette;
// The 256 glyphs of the 8x16 code page 437 font, unpacked: one byte per pixel, non-zero = set.
extern const uint8_t vga_font[256][16][8];

// The page being shown and written. Replaced only by set_screen_mode under the hold word.
image_record& page();
// The renderer's view of the page (nullptr before start-up made one).
image_record* display_page();

// Relaxed atomic access to page pixels: the renderer reads while the program writes.
inline uint8_t pixel_load(const uint8_t* p) {
    return std::atomic_ref<uint8_t>(*const_cast<uint8_t*>(p)).load(std::memory_order_relaxed);
}
inline void pixel_store(uint8_t* p, uint8_t v) {
    std::atomic_ref<uint8_t>(*p).store(v, std::memory_order_relaxed);
}
// Block operations on pixel bytes, word-wise where aligned, each access relaxed-atomic.
void pixels_copy(uint8_t* dst, const uint8_t* src, size_t n);  // regions may overlap (memmove)
void pixels_fill(uint8_t* dst, uint8_t value, size_t n);

// Counts the program thread's changes of page pixels. Every operation that writes pixels
// adds one after its writes, so the renderer can tell a page that has not changed since
// its last frame (and a write that races with a rendering is seen at the next one).
extern std::atomic<uint64_t> page_version;
inline void page_touched() {
    // One writer: a plain increment, published with release.
    page_version.store(page_version.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Hold word: 0 free, 1 hold asked, 2 hold acknowledged (by the rendering pass).
extern std::atomic<int32_t> render_hold;
// Set once start-up has started the housekeeping thread; before that no hold is needed.
extern std::atomic<bool> renderer_running;

// Makes the start-up text page: 640x400 black, mode 0. Called by start-up and by tests.
void reset_screen_page();

// Operations the routine calls (given mask: one bit per value given, in order).
void set_screen_mode(int32_t mode, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t given);
void locate_text_cursor(int32_t row, int32_t column, int32_t visibility, int32_t start, int32_t stop, int32_t given);
void set_text_colour(uint32_t foreground, uint32_t background, uint32_t third, int32_t given);
void print_string(text_ref t, int32_t line_end);
void new_text_line();
void fit_on_line(text_ref t);
void next_print_zone();
void set_text_view(int32_t top, int32_t bottom, int32_t given);

// Inside the screen layer.
void print_glyph(uint8_t code);
// Printing onto any image record by the page's rules (the entry prepares redraws on a copy).
void print_glyph_on(image_record& p, uint8_t code);
void new_text_line_on(image_record& p);
void print_bytes_on(image_record& p, const uint8_t* bytes, uint32_t length, bool line_end);
// A full copy of a record with pixels of its own; nullptr when the memory cannot be had.
std::unique_ptr<image_record> clone_image(const image_record& source);
// Gives target (of the same size) the source's pixels and fields, keeping its own storage.
void copy_image_into(image_record& target, const image_record& source);
inline void set_pixel(int32_t x, int32_t y, uint32_t colour) {
    image_record& p = page();
    pixel_store(p.pixels + static_cast<size_t>(p.width) * y + x, static_cast<uint8_t>(colour & p.colour_mask));
    page_touched();
}
