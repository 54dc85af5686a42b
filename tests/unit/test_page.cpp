// The screen page: mode 12, the font, printing, line ends and the scroll, print zones,
// the range checks and the pixel block operations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "screen/core/errors.hpp"
#include "screen/core/host.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"
#include "screen/headless/headless.hpp"

namespace {

// The mode-12 page size: 80 text columns of 8 pixels and 30 text rows of 16 pixels, stored one
// byte per pixel, row by row.
constexpr int W = 640;
constexpr int H = 480;

// Reads one pixel at offset W*y+x, so it assumes the page row is W pixels long.
uint8_t px(int x, int y) { return pixel_load(page().pixels + static_cast<size_t>(W) * y + x); }

// Copies the whole page, sized by the record's own width and height, so a test can compare before
// and after.
std::vector<uint8_t> snapshot() {
    const image_record& p = page();
    std::vector<uint8_t> v(static_cast<size_t>(p.width) * p.height);
    for (size_t i = 0; i < v.size(); ++i) v[i] = pixel_load(p.pixels + i);
    return v;
}

// A pattern that differs from one pixel row to the next, so a scroll by any amount shows.
uint8_t pattern(int x, int y) { return static_cast<uint8_t>((y * 5 + x / 8) % 15 + 1); }
void fill_pattern() {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) set_pixel(x, y, pattern(x, y));
}

// True when the cell holds the glyph, glyph pixels in fg and all others in bg.
::testing::AssertionResult cell_is(int row, int column, uint8_t code, uint8_t fg = 15, uint8_t bg = 0) {
    // Converts the 1-based cell to its top-left pixel: row 5, column 10 starts at (72, 64).
    const int x0 = 8 * (column - 1), y0 = 16 * (row - 1);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
            // `vga_font` is indexed by code, pixel row and pixel column, and any nonzero entry is
            // a glyph pixel.
            const uint8_t want = vga_font[code][r][c] ? fg : bg;
            const uint8_t got = px(x0 + c, y0 + r);
            if (got != want)
                return ::testing::AssertionFailure() << "cell (" << row << "," << column << ") glyph " << int(code)
                                                     << ": pixel (" << c << "," << r << ") is " << int(got)
                                                     << ", expected " << int(want);
        }
    return ::testing::AssertionSuccess();
}

// The copy lives in the temporary string store and is freed by TearDown.
text_ref text(const std::string& s) { return temp_string_copy(s.data(), static_cast<uint32_t>(s.size())); }

// Flag 3 passes both row and column; the tests below use 1 for the row alone and 2 for the column
// alone.
void locate(int row, int column) { locate_text_cursor(row, column, 0, 0, 0, 3); }
void print(const std::string& s, int line_end = 0) { print_string(text(s), line_end); }

struct cursor_state {
    int row, column, held;
};
// Reads the text row, the text column and the held-line-end flag together.
cursor_state cursor() { return {page().text_row, page().text_column, page().held_line_end}; }
#define EXPECT_CURSOR(r, c, h)                   \
    do {                                         \
        const cursor_state cs = cursor();        \
        EXPECT_EQ(cs.row, (r)) << "row";         \
        EXPECT_EQ(cs.column, (c)) << "column";   \
        EXPECT_EQ(cs.held, (h)) << "held";       \
    } while (0)

// Every test starts from a fresh layer and leaves no temporary text behind.
class FreshLayer : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen_layer(); }
    // Clears `renderer_running`, which the hold test sets, so no later test finds a renderer
    // marked as running.
    void TearDown() override {
        renderer_running.store(false);
        release_temp_strings(0, 0);
    }
};

class Page : public FreshLayer {
protected:
    void SetUp() override {
        FreshLayer::SetUp();
        // Every Page test runs on a mode-12 page, and the asserts stop the test at once if the
        // mode was refused.
        set_screen_mode(12, 0, 0, 0, 0, 1);
        ASSERT_FALSE(error_pending());
        ASSERT_EQ(page().mode, 12);
    }
};

// Stands in for the host where a test must see the sleeps.
class sleep_recorder final : public screen_host {
public:
    // Counts the 250 ms sleeps, which is the pause the bell byte causes.
    std::atomic<int> bells{0};
    box_answer message_box(const std::string&, const std::string&, box_buttons) override { return box_answer::yes; }
    // Yields instead of sleeping, so the other thread keeps running.
    void sleep_ms(int ms) override {
        if (ms == 250) ++bells;
        std::this_thread::yield();
    }
    // These host calls are not expected in these tests; reaching one aborts the run.
    [[noreturn]] void park_program_thread() override { std::abort(); }
    [[noreturn]] void end_process(int) override { std::abort(); }
};

using PageSetup = FreshLayer;
TEST_F(PageSetup, StartUpPageThenModeTwelveMakesTheRecordTable) {
    // The start-up page is mode 0, 640 by 400, with every pixel zero.
    reset_screen_page();
    ASSERT_EQ(display_page(), &page());
    EXPECT_EQ(page().mode, 0);
    EXPECT_EQ(page().width, 640);
    EXPECT_EQ(page().height, 400);
    // Samples every 997th pixel of the start-up page.
    for (size_t i = 0; i < 640u * 400u; i += 997) EXPECT_EQ(pixel_load(page().pixels + i), 0);

    set_screen_mode(12, 0, 0, 0, 0, 1);
    ASSERT_FALSE(error_pending());
    const image_record& p = page();
    EXPECT_EQ(display_page(), &p);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.mode, 12);
    EXPECT_EQ(p.bytes_per_pixel, 1);
    EXPECT_EQ(p.bits_per_pixel, 4);
    EXPECT_EQ(p.colour_mask, 15u);
    EXPECT_EQ(p.foreground, 15u);
    EXPECT_EQ(p.background, 0u);
    EXPECT_EQ(p.font, 16u);
    EXPECT_EQ(p.print_mode, 3);
    EXPECT_EQ(p.text_row, 1);
    EXPECT_EQ(p.text_column, 1);
    EXPECT_EQ(p.top_text_row, 1);
    // The default text view ends at row 29, so row 30 lies below it; the scroll tests below depend
    // on this.
    EXPECT_EQ(p.bottom_text_row, 29);
    EXPECT_EQ(p.held_line_end, 0);
    EXPECT_EQ(p.view_x1, 0);
    EXPECT_EQ(p.view_y1, 0);
    EXPECT_EQ(p.view_x2, 639);
    EXPECT_EQ(p.view_y2, 479);
    EXPECT_EQ(p.view_offset_x, 0);
    EXPECT_EQ(p.view_offset_y, 0);
    EXPECT_EQ(p.coordinate_mode, 0);
    // The graphics cursor starts at the page centre.
    EXPECT_EQ(p.cursor_x, 320.0f);
    EXPECT_EQ(p.cursor_y, 240.0f);
    for (size_t i = 0; i < 640u * 480u; ++i) ASSERT_EQ(pixel_load(p.pixels + i), 0) << "pixel " << i;
    const uint32_t vga[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
                              0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                              0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
    // The first 16 palette entries must equal the table, and the other 240 entries must be zero.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(p.palette[i], i < 16 ? vga[i] : 0u) << "palette entry " << i;
}

// Selecting mode 12 again keeps the same page record, the same pixels and the same cursor: "HI"
// printed from (7,9) leaves the cursor at (7,11).
TEST_F(Page, SecondModeTwelveSelectionChangesNothing) {
    locate(7, 9);
    print("HI");
    image_record* before = &page();
    const auto pixels = snapshot();
    set_screen_mode(12, 0, 0, 0, 0, 1);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(&page(), before);
    EXPECT_EQ(snapshot(), pixels);
    EXPECT_CURSOR(7, 11, 0);
}

TEST_F(Page, OtherModesAreRefused) {
    image_record* before = &page();
    set_screen_mode(13, 0, 0, 0, 0, 1);
    // Mode 13 raises `illegal_function_call` and keeps the current page.
    EXPECT_EQ(pending_error_code(), illegal_function_call);
    EXPECT_EQ(&page(), before);
}

// The hold word: the page is replaced only after the rendering pass has acknowledged.
using PageHold = FreshLayer;
// The handshake seen by this test: mode selection sets `render_hold` to 1, the renderer answers by
// swapping 1 for 2, and selection returns with the hold back at 0.
TEST_F(PageHold, ModeSelectionWaitsForTheRenderer) {
    reset_screen_page();
    sleep_recorder recorder;
    set_host(&recorder);
    // A zero hold with `renderer_running` true makes `set_screen_mode` take the waiting path.
    render_hold.store(0);
    renderer_running.store(true);

    std::atomic<bool> quit{false};
    std::atomic<bool> saw_ask{false};
    std::atomic<uint64_t> pixels_seen{0};
    std::thread renderer([&] {
        while (!quit.load()) {
            int32_t ask = 1;
            // The compare-exchange answers an ask (1) with an acknowledgement (2) and records that
            // an ask arrived.
            if (render_hold.compare_exchange_strong(ask, 2)) saw_ask.store(true);
            // While the hold is nonzero the renderer stays off the page that may be replaced.
            if (render_hold.load() != 0) {
                std::this_thread::yield();
                continue;
            }
            image_record* p = display_page();
            const size_t n = static_cast<size_t>(p->width) * p->height;
            uint64_t sum = 0;
            for (size_t i = 0; i < n; i += 61) sum += pixel_load(p->pixels + i);
            // The sum only gives the reads a result; its value is never checked.
            pixels_seen.fetch_add(sum + 1);
        }
    });
    set_screen_mode(12, 0, 0, 0, 0, 1);
    // Selection has returned with the hold released, and the ask was seen, so the page changed
    // only after the renderer acknowledged.
    EXPECT_EQ(render_hold.load(), 0);
    EXPECT_TRUE(saw_ask.load());
    EXPECT_EQ(display_page()->mode, 12);
    print("drawn while the renderer reads");
    quit.store(true);
    renderer.join();
    // The host pointer is reset before `recorder` goes out of scope.
    set_host(nullptr);
    EXPECT_TRUE(cell_is(1, 1, 'd'));
}

using Font = FreshLayer;
TEST_F(Font, KnownGlyphRows) {
    struct glyph_case {
        uint8_t code;
        uint8_t rows[16];
    };
    const glyph_case cases[] = {
        {65, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
        {48, {0x00, 0x00, 0x7C, 0xC6, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0xC6, 0xC6, 0x7C, 0x00, 0x00, 0x00, 0x00}},
        {32, {0}},
        {0, {0}},
        {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {177, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
    };
    for (const auto& g : cases)
        for (int r = 0; r < 16; ++r) {
            // Packs pixel p of a glyph row into bit 0x80>>p, so the leftmost pixel becomes the
            // high bit, and compares the result with the known byte.
            uint8_t packed = 0;
            for (int p = 0; p < 8; ++p) {
                // Each font entry must be exactly 0 or 1.
                EXPECT_LE(vga_font[g.code][r][p], 1);
                if (vga_font[g.code][r][p]) packed |= static_cast<uint8_t>(0x80 >> p);
            }
            EXPECT_EQ(packed, g.rows[r]) << "glyph " << int(g.code) << " row " << r;
        }
}

TEST_F(Page, PrintsOpaqueCellsAndAdvances) {
    // Lines under the cells: printing must paint all 128 pixels of each cell.
    for (int i = 0; i < 16; ++i) set_pixel(8 * 9 + i, 16 * 4 + i, 15);
    // The horizontal line spans columns 9 to 13 at pixel row 11 of text row 5, and the diagonal
    // lies under columns 10 and 11.
    for (int x = 8 * 8; x < 8 * 13; ++x) set_pixel(x, 16 * 4 + 11, 15);
    locate(5, 10);
    print("Ab");
    EXPECT_TRUE(cell_is(5, 10, 'A'));
    EXPECT_TRUE(cell_is(5, 11, 'b'));
    EXPECT_CURSOR(5, 12, 0);
    // Neighbouring cells are untouched.
    EXPECT_EQ(px(8 * 9 - 1, 16 * 4 + 11), 15);
    EXPECT_EQ(px(8 * 11, 16 * 4 + 11), 15);

    // Flag 3 sets both colours: the next glyph is drawn in colour 4 on colour 1.
    set_text_colour(4, 1, 0, 3);
    ASSERT_FALSE(error_pending());
    print("Z");
    EXPECT_TRUE(cell_is(5, 12, 'Z', 4, 1));
}

TEST_F(Page, ControlBytesAreGlyphsButTheBellOnlyPauses) {
    sleep_recorder recorder;
    set_host(&recorder);
    locate(2, 1);
    // Every byte except 7 is drawn as the glyph of its code and advances one column. Byte 7 draws
    // nothing and sleeps 250 ms once, so five cells are used and the cursor ends at column 6.
    const std::string bytes = {'\x01', '\x07', '\x0A', '\x0D', '\x1B', '\x7F'};
    print(bytes);
    set_host(nullptr);
    EXPECT_EQ(recorder.bells.load(), 1);
    EXPECT_TRUE(cell_is(2, 1, 1));
    EXPECT_TRUE(cell_is(2, 2, 10));
    EXPECT_TRUE(cell_is(2, 3, 13));
    EXPECT_TRUE(cell_is(2, 4, 27));
    EXPECT_TRUE(cell_is(2, 5, 127));
    EXPECT_CURSOR(2, 6, 0);
}

// Text that ends in column 80 leaves the cursor on column 80 with the line end held, instead of
// moving to the next row.
TEST_F(Page, TextEndingInColumnEightyHoldsTheLineEnd) {
    locate(3, 75);
    print("ABCDEF");
    EXPECT_TRUE(cell_is(3, 80, 'F'));
    EXPECT_CURSOR(3, 80, 1);

    print("");  // the empty text without a line end changes nothing
    EXPECT_CURSOR(3, 80, 1);

    // A held line end is carried out only when more text arrives, so 'G' goes to row 4, column 1.
    print("G");  // a non-empty text starts the next row first
    EXPECT_TRUE(cell_is(4, 1, 'G'));
    EXPECT_TRUE(cell_is(3, 80, 'F'));
    EXPECT_CURSOR(4, 2, 0);
}

// A line end asked while one is held gives one new line, not two.
TEST_F(Page, HeldLineEndGivesExactlyOneNewLine) {
    locate(3, 79);
    print("XY");
    EXPECT_CURSOR(3, 80, 1);
    print("", 1);
    EXPECT_CURSOR(4, 1, 0);

    // The same text with its line end asked at once: one new line as well.
    locate(6, 79);
    print("XY", 1);
    EXPECT_CURSOR(7, 1, 0);
}

// Both `locate` and `set_text_view` clear the held flag; `set_text_view` also moves the cursor to
// column 1 of the top row of the new view.
TEST_F(Page, HeldLineEndIsCancelledByPositioningAndTextView) {
    locate(3, 80);
    print("X");
    EXPECT_CURSOR(3, 80, 1);
    locate(10, 5);
    EXPECT_CURSOR(10, 5, 0);

    locate(3, 80);
    print("X");
    set_text_view(2, 20, 1);
    EXPECT_CURSOR(2, 1, 0);
}

// Eighty characters fill row 1 and hold the line end; the 81st character starts row 2 first.
TEST_F(Page, EightyOneCharactersWrapOnce) {
    const std::string s = std::string(80, 'a') + "Q";
    locate(1, 1);
    print(s);
    EXPECT_TRUE(cell_is(1, 80, 'a'));
    EXPECT_TRUE(cell_is(2, 1, 'Q'));
    EXPECT_CURSOR(2, 2, 0);
}

TEST_F(Page, LineEndOnRowTwentyNineScrollsTheTextViewOnly) {
    fill_pattern();
    // Flag 2 sets only the background, so the foreground stays as it was.
    set_text_colour(0, 6, 0, 2);  // the freed row takes the background colour
    locate(29, 40);
    print("", 1);
    EXPECT_CURSOR(29, 1, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Pixel rows 0 to 447 take the rows 16 below them (row 0 receives pattern row 16),
            // text row 29 (pixel rows 448 to 463) becomes colour 6, and row 30 is left untouched.
            const uint8_t want = y < 448 ? pattern(x, y + 16) : y < 464 ? 6 : pattern(x, y);
            ASSERT_EQ(px(x, y), want) << "pixel (" << x << "," << y << ")";
        }
}

// With the cursor on row 30, below the view, the line end scrolls rows 1 to 29 up, keeps 'Z' on
// row 30, and leaves the cursor on row 29.
TEST_F(Page, LineEndOnRowThirtyScrollsRowsAboveAndKeepsRowThirty) {
    fill_pattern();
    locate(30, 1);
    print("Z", 1);
    EXPECT_CURSOR(29, 1, 0);
    EXPECT_TRUE(cell_is(30, 1, 'Z'));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (y >= 464 && x < 8) continue;  // the Z
            const uint8_t want = y < 448 ? pattern(x, y + 16) : y < 464 ? 0 : pattern(x, y);
            ASSERT_EQ(px(x, y), want) << "pixel (" << x << "," << y << ")";
        }
}

// A view of row 30 alone has nothing to scroll, so the line end clears that row to the background
// and leaves every row above it untouched.
TEST_F(Page, TextViewOfRowThirtyAloneClearsThatRowOnLineEnd) {
    fill_pattern();
    set_text_view(30, 30, 1);
    EXPECT_CURSOR(30, 1, 0);
    print("Q", 1);
    EXPECT_CURSOR(30, 1, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(px(x, y), y < 464 ? pattern(x, y) : 0) << x << "," << y;
}

TEST_F(Page, ScrollIgnoresTheViewPort) {
    fill_pattern();
    image_record& p = page();
    // The view port and the coordinate mode are set directly on the record; the scroll still moves
    // the full page width starting from pixel row 0.
    p.view_x1 = 100, p.view_y1 = 100, p.view_x2 = 200, p.view_y2 = 200, p.coordinate_mode = 1;
    p.view_offset_x = 100, p.view_offset_y = 100;
    locate(29, 1);
    print("", 1);
    EXPECT_EQ(px(0, 0), pattern(0, 16));
    EXPECT_EQ(px(639, 447), pattern(639, 463));
    EXPECT_EQ(px(639, 450), 0);
}

// A new row is started only when text that begins after column 1 would pass column 80, that is
// when column+length-1 exceeds 80. For example, 69+12-1=80 stays on the row, while 69+13-1=81
// starts a new row.
TEST_F(Page, FitOnLine) {
    struct fit_case {
        int column;
        int length;
        bool held;
        bool new_line;
    };
    const fit_case cases[] = {
        {69, 12, false, false},  // ends in column 80
        {69, 13, false, true},   // would pass it
        {1, 200, false, false},  // column 1: a long text wraps in printing instead
        {2, 79, false, false},
        {2, 80, false, true},
        {80, 1, false, false},
        {80, 2, false, true},
        {80, 5, true, false},  // a held line end: nothing
        {40, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " length " + std::to_string(c.length));
        // The held cases put the cursor on column 80 and print one character, which sets the held
        // flag.
        locate(10, c.held ? 80 : c.column);
        if (c.held) print("x");
        const std::string s(static_cast<size_t>(c.length), 'x');
        fit_on_line(text(s));
        if (c.new_line)
            EXPECT_CURSOR(11, 1, 0);
        else
            EXPECT_CURSOR(10, c.held ? 80 : c.column, c.held ? 1 : 0);
    }
}

// The zones start at columns 15, 29, 43 and 57, and past 57 the cursor goes to column 80. Blanks
// are painted from the start column up to the one before the target, so from column 20 they cover
// columns 20 to 28. From column 80, only column 80 is blanked and the line end is held.
TEST_F(Page, NextPrintZone) {
    struct zone_case {
        int from;
        int to_row, to_column, held;
    };
    const zone_case cases[] = {
        {1, 5, 15, 0},  {2, 5, 15, 0},  {14, 5, 15, 0}, {15, 5, 29, 0}, {20, 5, 29, 0}, {43, 5, 57, 0},
        {56, 5, 57, 0}, {57, 5, 80, 0}, {59, 5, 80, 0}, {67, 5, 80, 0}, {71, 5, 80, 0}, {79, 5, 80, 0},
        {80, 5, 80, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from column " + std::to_string(c.from));
        // A white row under the cells shows which ones the blanks painted.
        for (int x = 0; x < W; ++x) set_pixel(x, 16 * 4 + 8, 15);
        locate(5, c.from);
        next_print_zone();
        EXPECT_CURSOR(c.to_row, c.to_column, c.held);
        const int last_blank = c.held ? 80 : c.to_column - 1;
        for (int col = 1; col <= 80; ++col) {
            const bool blank = col >= c.from && col <= last_blank;
            EXPECT_EQ(px(8 * (col - 1) + 3, 16 * 4 + 8), blank ? 0 : 15) << "column " << col;
        }
    }
}

// With a held line end, `next_print_zone` only starts row 6 and paints nothing.
TEST_F(Page, NextPrintZoneAfterAHeldLineEndOnlyStartsTheRow) {
    locate(5, 80);
    print("x");
    const auto before = snapshot();
    next_print_zone();
    EXPECT_CURSOR(6, 1, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Page, ValuesOutOfRangeRaiseErrorFiveAndChangeNothing) {
    struct bad_call {
        const char* what;
        void (*call)();
    };
    const bad_call cases[] = {
        {"row 0", [] { locate_text_cursor(0, 5, 0, 0, 0, 3); }},
        {"row 31", [] { locate_text_cursor(31, 5, 0, 0, 0, 3); }},
        {"row 0 alone", [] { locate_text_cursor(0, 0, 0, 0, 0, 1); }},
        {"column 0", [] { locate_text_cursor(5, 0, 0, 0, 0, 3); }},
        {"column 81", [] { locate_text_cursor(5, 81, 0, 0, 0, 3); }},
        {"column 81 alone", [] { locate_text_cursor(0, 81, 0, 0, 0, 2); }},
        {"foreground 16", [] { set_text_colour(16, 0, 0, 1); }},
        {"negative foreground", [] { set_text_colour(static_cast<uint32_t>(-1), 0, 0, 1); }},
        {"background 16", [] { set_text_colour(1, 16, 0, 3); }},
        {"third colour value", [] { set_text_colour(1, 2, 0, 7); }},
        {"text view 0 to 5", [] { set_text_view(0, 5, 1); }},
        {"text view 5 to 4", [] { set_text_view(5, 4, 1); }},
        {"text view 1 to 31", [] { set_text_view(1, 31, 1); }},
        {"text view 31 to 31", [] { set_text_view(31, 31, 1); }},
    };
    // Each case starts with view 3 to 20 and a held line end at (12,80). A rejected call must
    // raise `illegal_function_call` and leave the cursor, the held flag, the colours and the view
    // as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_pending_error();
        set_text_view(3, 20, 1);
        locate(12, 80);
        print("x");  // leaves a held line end that a change would cancel
        const image_record& p = page();
        const uint32_t fg = p.foreground, bg = p.background;
        const int top = p.top_text_row, bottom = p.bottom_text_row;
        c.call();
        EXPECT_EQ(pending_error_code(), illegal_function_call);
        EXPECT_CURSOR(12, 80, 1);
        EXPECT_EQ(p.foreground, fg);
        EXPECT_EQ(p.background, bg);
        EXPECT_EQ(p.top_text_row, top);
        EXPECT_EQ(p.bottom_text_row, bottom);
    }
}

// Rows outside the text view are refused, except row 30, the last row. Giving only the row keeps
// the column (80 from before), and giving only the column keeps the row.
TEST_F(Page, PositioningAcceptsTheTextViewAndTheLastRow) {
    set_text_view(3, 20, 1);
    locate_text_cursor(2, 1, 0, 0, 0, 3);  // above the view
    EXPECT_EQ(pending_error_code(), illegal_function_call);
    clear_pending_error();
    locate_text_cursor(21, 1, 0, 0, 0, 3);  // below the view but not the last row
    EXPECT_EQ(pending_error_code(), illegal_function_call);
    clear_pending_error();
    locate(30, 80);
    EXPECT_FALSE(error_pending());
    EXPECT_CURSOR(30, 80, 0);
    locate_text_cursor(4, 0, 0, 0, 0, 1);  // the row alone
    EXPECT_CURSOR(4, 80, 0);
    locate_text_cursor(0, 7, 0, 0, 0, 2);  // the column alone
    EXPECT_CURSOR(4, 7, 0);
}

// With flag 0 every value is ignored, even the out-of-range 99s, and no error is raised.
TEST_F(Page, ColourWithNothingGivenDoesNothing) {
    set_text_colour(99, 99, 99, 0);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(page().foreground, 15u);
    EXPECT_EQ(page().background, 0u);
    set_text_colour(15, 0, 0, 1);
    EXPECT_FALSE(error_pending());
    print("A");
    EXPECT_TRUE(cell_is(1, 1, 'A'));
}

// While an error is pending every operation returns without effect, and the error itself stays
// pending.
TEST_F(Page, PendingErrorMakesTheOperationsDoNothing) {
    locate(8, 8);
    print("ab");
    raise_error(illegal_function_call);
    const auto pixels = snapshot();
    image_record* before = &page();

    print("XYZ", 1);
    locate_text_cursor(2, 2, 0, 0, 0, 3);
    set_text_colour(3, 3, 0, 3);
    set_text_view(5, 6, 1);
    next_print_zone();
    set_screen_mode(12, 0, 0, 0, 0, 1);

    EXPECT_EQ(&page(), before);
    EXPECT_EQ(snapshot(), pixels);
    // "ab" printed from (8,8) left the cursor at (8,10), and the later calls moved nothing.
    EXPECT_CURSOR(8, 10, 0);
    EXPECT_EQ(page().foreground, 15u);
    EXPECT_EQ(page().background, 0u);
    EXPECT_EQ(page().top_text_row, 1);
    EXPECT_EQ(page().bottom_text_row, 29);
    EXPECT_EQ(pending_error_code(), illegal_function_call);
}

using PixelBlocks = FreshLayer;
TEST_F(PixelBlocks, CopyBehavesLikeMemmoveAndFillCoversExactlyItsRange) {
    struct move_case {
        size_t dst, src, n;
    };
    // The cases cover overlap in both directions, identical source and destination, zero length,
    // unaligned offsets, and lengths on either side of multiples of 8.
    const move_case cases[] = {
        {0, 64, 200},  {64, 0, 200},  {3, 11, 100}, {11, 3, 100}, {1, 2, 77}, {2, 1, 77},
        {5, 5, 40},    {0, 1, 7},     {9, 0, 3},    {16, 8, 64},  {8, 16, 64}, {7, 300, 0},
        {13, 100, 300}, {100, 13, 300},
    };
    alignas(8) uint8_t buffer[512];
    alignas(8) uint8_t expect[512];
    // Fills both buffers with the same pattern, whose neighbouring bytes differ, so a byte copied
    // or filled in the wrong place shows up in the comparison.
    auto reset = [&] {
        for (size_t i = 0; i < sizeof buffer; ++i) buffer[i] = expect[i] = static_cast<uint8_t>(i * 7 + 3);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dst) + " <- " + std::to_string(c.src) + " x " + std::to_string(c.n));
        reset();
        std::memmove(expect + c.dst, expect + c.src, c.n);
        pixels_copy(buffer + c.dst, buffer + c.src, c.n);
        EXPECT_EQ(0, std::memcmp(buffer, expect, sizeof buffer));

        reset();
        std::memset(expect + c.dst, 0xA5, c.n);
        pixels_fill(buffer + c.dst, 0xA5, c.n);
        EXPECT_EQ(0, std::memcmp(buffer, expect, sizeof buffer));
    }
}

}  // namespace
