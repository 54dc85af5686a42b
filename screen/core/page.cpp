#include "screen/core/page.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "screen/core/errors.hpp"
#include "screen/core/events.hpp"
#include "screen/core/host.hpp"

const std::array<uint32_t, 16> vga_palette = {
    0xFF000000u, 0xFF0000AAu, 0xFF00AA00u, 0xFF00AAAAu, 0xFFAA0000u, 0xFFAA00AAu, 0xFFAA5500u, 0xFFAAAAAAu,
    0xFF555555u, 0xFF5555FFu, 0xFF55FF55u, 0xFF55FFFFu, 0xFFFF5555u, 0xFFFF55FFu, 0xFFFFFF55u, 0xFFFFFFFFu,
};

std::atomic<uint64_t> page_version{0};
std::atomic<int32_t> render_hold{0};
std::atomic<bool> renderer_running{false};

namespace {

constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr int zone_width = 14;
constexpr uint8_t bell = 7;
constexpr int bell_ms = 250;

// The program thread owns the page; the renderer sees it only through `shown`.
std::unique_ptr<image_record> owned_page;
image_record* current_page = nullptr;
std::atomic<image_record*> shown_page{nullptr};

// Word-wise pixel access needs 8-byte alignment; plain operator new[] gives at least that.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= alignof(uint64_t));
static_assert(std::atomic_ref<uint64_t>::required_alignment <= alignof(uint64_t));

std::unique_ptr<image_record> new_image(uint16_t width, uint16_t height, uint16_t mode) {
    auto r = std::make_unique<image_record>();
    r->width = width;
    r->height = height;
    r->mode = mode;
    r->bytes_per_pixel = 1;
    r->bits_per_pixel = 4;
    r->colour_mask = (1u << r->bits_per_pixel) - 1;
    // Zero-filled before anyone else can see it, so a plain fill is fine here.
    r->storage.reset(new uint8_t[static_cast<size_t>(width) * height]());
    r->pixels = r->storage.get();
    assert(reinterpret_cast<uintptr_t>(r->pixels) % alignof(uint64_t) == 0);
    r->palette.fill(0);
    std::copy(vga_palette.begin(), vga_palette.end(), r->palette.begin());
    r->foreground = 15;
    r->background = 0;
    r->font = cell_height;
    r->print_mode = 3;
    r->text_row = 1;
    r->text_column = 1;
    r->top_text_row = 1;
    r->bottom_text_row = static_cast<int16_t>(std::max(1, height / cell_height - 1));
    r->held_line_end = 0;
    r->view_x1 = 0;
    r->view_y1 = 0;
    r->view_x2 = width - 1;
    r->view_y2 = height - 1;
    r->view_offset_x = 0;
    r->view_offset_y = 0;
    r->coordinate_mode = 0;
    r->cursor_x = static_cast<float>(width / 2);
    r->cursor_y = static_cast<float>(height / 2);
    return r;
}

// Publishes a new page. The caller has made sure no renderer still reads the old one.
void install_page(std::unique_ptr<image_record> fresh) {
    current_page = fresh.get();
    shown_page.store(current_page, std::memory_order_release);
    owned_page = std::move(fresh);  // the old record and its pixels go here
}

int text_rows(const image_record& p) { return p.height / cell_height; }
int text_columns(const image_record& p) { return p.width / cell_width; }

bool given(int32_t mask, int bit) { return (mask & bit) != 0; }

bool word_aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % alignof(uint64_t) == 0; }

uint64_t word_load(const uint8_t* p) {
    return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(p)))
        .load(std::memory_order_relaxed);
}
void word_store(uint8_t* p, uint64_t v) {
    std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(p)).store(v, std::memory_order_relaxed);
}

}  // namespace

image_record& page() {
    if (!current_page) reset_screen_page();
    return *current_page;
}

image_record* display_page() { return shown_page.load(std::memory_order_acquire); }

void pixels_copy(uint8_t* dst, const uint8_t* src, size_t n) {
    if (n == 0 || dst == src) return;
    const bool words = ((reinterpret_cast<uintptr_t>(dst) ^ reinterpret_cast<uintptr_t>(src)) % 8) == 0;
    if (dst < src) {
        // Forward: every source byte is read before the destination catches up with it.
        size_t i = 0;
        if (words) {
            for (; i < n && !word_aligned(dst + i); ++i) pixel_store(dst + i, pixel_load(src + i));
            for (; i + 8 <= n; i += 8) word_store(dst + i, word_load(src + i));
        }
        for (; i < n; ++i) pixel_store(dst + i, pixel_load(src + i));
    } else {
        // Backward, for a destination above an overlapping source.
        size_t i = n;
        if (words) {
            for (; i > 0 && !word_aligned(dst + i); --i) pixel_store(dst + i - 1, pixel_load(src + i - 1));
            for (; i >= 8; i -= 8) word_store(dst + i - 8, word_load(src + i - 8));
        }
        for (; i > 0; --i) pixel_store(dst + i - 1, pixel_load(src + i - 1));
    }
    page_touched();
}

void pixels_fill(uint8_t* dst, uint8_t value, size_t n) {
    size_t i = 0;
    for (; i < n && !word_aligned(dst + i); ++i) pixel_store(dst + i, value);
    const uint64_t word = 0x0101010101010101ull * value;
    for (; i + 8 <= n; i += 8) word_store(dst + i, word);
    for (; i < n; ++i) pixel_store(dst + i, value);
    page_touched();
}

void reset_screen_page() {
    // Only start-up and tests call this, before any renderer runs: no hold is needed.
    install_page(new_image(640, 400, 0));
}

void set_screen_mode(int32_t mode, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t given_mask) {
    (void)v2, (void)v3, (void)v4, (void)v5;  // pages and the like: this program has one page only
    if (error_pending()) return;
    if (!given(given_mask, 1) || mode != 12) {
        raise_error(illegal_function_call);
        return;
    }
    image_record* now = display_page();
    if (now && now->mode == 12) return;

    auto fresh = new_image(640, 480, 12);
    // The renderer reads the page without a lock; it must have let go of the old one
    // before that is freed.
    const bool hold = renderer_running.load();
    if (hold) {
        render_hold.store(1);
        while (render_hold.load() != 2) {
            // A process end that began before the renderer's first pass never renders
            // again: it waits for this thread instead.
            if (stop_requested.load()) {
                render_hold.store(0);
                stop_main_thread();
            }
            host().sleep_ms(0);
        }
    }
    install_page(std::move(fresh));
    if (hold) render_hold.store(0);
}

namespace {
// Each glyph row as a word with 0xFF in the byte of every set pixel (pixel 0 in the lowest
// byte, which is the leftmost on a little-endian page).
std::unique_ptr<std::array<std::array<uint64_t, 16>, 256>> glyph_row_masks() {
    static_assert(std::endian::native == std::endian::little);
    auto masks = std::make_unique<std::array<std::array<uint64_t, 16>, 256>>();
    for (int g = 0; g < 256; ++g)
        for (int r = 0; r < 16; ++r) {
            uint64_t m = 0;
            for (int c = 0; c < 8; ++c)
                if (vga_font[g][r][c]) m |= uint64_t{0xFF} << (8 * c);
            (*masks)[g][r] = m;
        }
    return masks;
}
}  // namespace

void print_glyph(uint8_t code) { print_glyph_on(page(), code); }

void print_glyph_on(image_record& p, uint8_t code) {
    const int x0 = cell_width * (p.text_column - 1);
    const int y0 = cell_height * (p.text_row - 1);
    // The cursor is kept inside the grid; this only guards the pixels against a bad record.
    if (x0 < 0 || y0 < 0 || x0 + cell_width > p.width || y0 + cell_height > p.height) return;
    const uint8_t fg = static_cast<uint8_t>(p.foreground & p.colour_mask);
    const uint8_t bg = static_cast<uint8_t>(p.background & p.colour_mask);
    const auto& glyph = vga_font[code];
    uint8_t* first = p.pixels + static_cast<size_t>(p.width) * y0 + x0;
    if (reinterpret_cast<uintptr_t>(first) % 8 == 0 && p.width % 8 == 0) {
        // A cell row is 8 aligned bytes: one word store per row, the glyph's row as a byte mask.
        static const auto masks = glyph_row_masks();
        constexpr uint64_t every_byte = 0x0101010101010101ull;
        const uint64_t fg_bytes = fg * every_byte, bg_bytes = bg * every_byte;
        for (int r = 0; r < cell_height; ++r) {
            const uint64_t m = (*masks)[code][r];
            auto* word = reinterpret_cast<uint64_t*>(first + static_cast<size_t>(p.width) * r);
            std::atomic_ref<uint64_t>(*word).store((m & fg_bytes) | (~m & bg_bytes), std::memory_order_relaxed);
        }
        page_touched();
        return;
    }
    for (int r = 0; r < cell_height; ++r) {
        uint8_t* row = first + static_cast<size_t>(p.width) * r;
        for (int c = 0; c < cell_width; ++c) pixel_store(row + c, glyph[r][c] ? fg : bg);
    }
    page_touched();
}

void new_text_line() { new_text_line_on(page()); }

void new_text_line_on(image_record& p) {
    p.text_row = static_cast<int16_t>(p.text_row + 1);
    p.text_column = 1;
    if (p.text_row <= p.bottom_text_row) return;

    const size_t stride = p.width;
    const size_t band = stride * cell_height;
    const int top = p.top_text_row;
    const int bottom = p.bottom_text_row;
    uint8_t* top_row = p.pixels + band * (top - 1);
    pixels_copy(top_row, top_row + band, band * (bottom - top));
    pixels_fill(p.pixels + band * (bottom - 1), static_cast<uint8_t>(p.background & p.colour_mask), band);
    p.text_row = static_cast<int16_t>(bottom);
}

void print_string(text_ref t, int32_t line_end) {
    if (error_pending()) return;
    print_bytes_on(page(), t ? t->bytes : nullptr, t ? t->length : 0, line_end != 0);
}

void print_bytes_on(image_record& p, const uint8_t* bytes, uint32_t length, bool end_asked) {

    if (p.held_line_end) {
        if (length != 0) {
            p.held_line_end = 0;
            new_text_line_on(p);
        } else if (end_asked) {
            p.held_line_end = 0;
        } else {
            return;
        }
    }

    bool ended = false;  // the last byte already started the new line
    const int columns = text_columns(p);
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t b = bytes[i];
        if (b == bell) {
            host().sleep_ms(bell_ms);
            continue;
        }
        print_glyph_on(p, b);
        p.text_column = static_cast<int16_t>(p.text_column + 1);
        if (p.text_column > columns) {
            const bool last = i + 1 == length;
            if (last && !end_asked) {
                p.text_column = static_cast<int16_t>(columns);
                p.held_line_end = 1;
            } else {
                new_text_line_on(p);
                if (last) ended = true;
            }
        }
    }
    if (end_asked && !ended) new_text_line_on(p);
}

void fit_on_line(text_ref t) {
    image_record& p = page();
    if (p.held_line_end || p.text_column == 1) return;
    const int64_t length = t ? t->length : 0;
    if (static_cast<int64_t>(p.text_column) + length - 1 > text_columns(p)) new_text_line();
}

void next_print_zone() {
    // With an error pending print_string does nothing and the column would never move.
    if (error_pending()) return;
    image_record& p = page();
    if (p.held_line_end) {
        new_text_line();
        p.held_line_end = 0;
        return;
    }
    const int columns = text_columns(p);
    const int last_zone_start = columns - (zone_width - 1);
    for (;;) {
        print_string(blank_text(), 0);
        const int c = p.text_column;
        if (c == 1) return;
        if ((c - 1) % zone_width == 0 && c <= last_zone_start) return;
        if (c >= columns) return;
    }
}

void locate_text_cursor(int32_t row, int32_t column, int32_t visibility, int32_t start, int32_t stop,
                        int32_t given_mask) {
    (void)visibility, (void)start, (void)stop;  // the cursor shape has no meaning on this page
    if (error_pending()) return;
    image_record& p = page();
    const bool row_given = given(given_mask, 1);
    const bool column_given = given(given_mask, 2);
    // The last row lies below the text view but may still be reached here.
    const bool row_bad = row < p.top_text_row || (row > p.bottom_text_row && row != text_rows(p));
    const bool column_bad = column < 1 || column > text_columns(p);
    if ((row_given && row_bad) || (column_given && column_bad)) {
        raise_error(illegal_function_call);
        return;
    }
    if (row_given) p.text_row = static_cast<int16_t>(row);
    if (column_given) p.text_column = static_cast<int16_t>(column);
    p.held_line_end = 0;
}

void set_text_colour(uint32_t foreground, uint32_t background, uint32_t third, int32_t given_mask) {
    (void)third;
    if (error_pending()) return;
    if ((given_mask & 7) == 0) return;
    image_record& p = page();
    const bool fg_given = given(given_mask, 1);
    const bool bg_given = given(given_mask, 2);
    if (given(given_mask, 4) || (fg_given && foreground > p.colour_mask) ||
        (bg_given && background > p.colour_mask)) {
        raise_error(illegal_function_call);
        return;
    }
    if (fg_given) p.foreground = foreground;
    if (bg_given) p.background = background;
}

void set_text_view(int32_t top, int32_t bottom, int32_t given_mask) {
    if (error_pending()) return;
    image_record& p = page();
    const int rows = text_rows(p);
    if (given_mask == 0) {
        // Without values: back to the view the page was made with.
        top = 1;
        bottom = std::max(1, rows - 1);
    } else if (top < 1 || top > rows || bottom < top || bottom > rows) {
        raise_error(illegal_function_call);
        return;
    }
    p.top_text_row = static_cast<int16_t>(top);
    p.bottom_text_row = static_cast<int16_t>(bottom);
    p.text_row = static_cast<int16_t>(top);
    p.text_column = 1;
    p.held_line_end = 0;
}

std::unique_ptr<image_record> clone_image(const image_record& source) {
    auto copy = std::unique_ptr<image_record>(new (std::nothrow) image_record);
    if (!copy) return nullptr;
    const size_t n = static_cast<size_t>(source.width) * source.height;
    copy->storage.reset(new (std::nothrow) uint8_t[n ? n : 1]);
    if (!copy->storage) return nullptr;
    copy->pixels = copy->storage.get();
    copy_image_into(*copy, source);
    return copy;
}

void copy_image_into(image_record& target, const image_record& source) {
    uint8_t* own_pixels = target.pixels;
    static_cast<image_fields&>(target) = source;
    target.pixels = own_pixels;
    pixels_copy(target.pixels, source.pixels, static_cast<size_t>(source.width) * source.height);
}
