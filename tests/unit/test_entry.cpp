// The numeric entry: keys in through the key buffer, the echoed line and the stored value out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/core/entry.hpp"
#include "screen/core/errors.hpp"
#include "screen/core/events.hpp"
#include "screen/core/host.hpp"
#include "screen/core/keyboard.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"
#include "screen/headless/headless.hpp"

namespace {

struct key {
    uint8_t character;
    uint8_t scan;
};
using key_list = std::vector<key>;

// Typed characters; \r, \b and \t stand for Enter, Backspace and Tab with their scan codes.
key_list typed(std::string_view text) {
    key_list keys;
    for (char c : text) {
        const auto u = static_cast<uint8_t>(c);
        const uint8_t scan = u == '\r' ? 28 : u == '\b' ? 14 : u == '\t' ? 15 : 0;
        keys.push_back({u, scan});
    }
    return keys;
}
const key_list up_arrow{{0, 72}};
key_list operator+(key_list a, const key_list& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

uint32_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Feeds scripted keys into the key buffer as room allows, the way a user types ahead.
// When the entry waits with every key used, it notes the page and asks for the stop,
// so that a test never hangs and can look at the page while the entry waits.
class scripted_host final : public screen_host {
public:
    key_list keys;
    size_t next = 0;
    int idle_polls = 0;
    std::vector<uint8_t> waiting_pixels;
    int waiting_row = 0, waiting_column = 0;
    bool waiting_held = false;

    void reset() {
        keys.clear();
        next = 0;
        idle_polls = 0;
        waiting_pixels.clear();
        waiting_row = waiting_column = 0;
        waiting_held = false;
    }

    box_answer message_box(const std::string&, const std::string&, box_buttons) override { return box_answer::ok; }
    void sleep_ms(int) override {}
    void before_poll() override {
        while (next < keys.size() && key_buffer.push(keys[next].character, keys[next].scan)) ++next;
    }
    void no_key_waiting() override {
        if (next < keys.size()) return;
        if (idle_polls++ == 0) {
            image_record& p = page();
            waiting_pixels.resize(static_cast<size_t>(p.width) * p.height);
            pixels_copy(waiting_pixels.data(), p.pixels, waiting_pixels.size());
            waiting_row = p.text_row;
            waiting_column = p.text_column;
            waiting_held = p.held_line_end != 0;
        }
        stop_requested.store(1);
        // An entry that misses the stop request would wait for ever: fail the test instead.
        if (idle_polls > 1000) throw std::runtime_error("the entry goes on waiting after the stop request");
    }
    [[noreturn]] void park_program_thread() override { std::abort(); }
    [[noreturn]] void end_process(int) override { std::abort(); }
};

struct page_state {
    std::vector<uint8_t> pixels;
    int row = 0, column = 0;
    bool held = false;
};

page_state capture_page() {
    image_record& p = page();
    page_state s;
    s.pixels.resize(static_cast<size_t>(p.width) * p.height);
    pixels_copy(s.pixels.data(), p.pixels, s.pixels.size());
    s.row = p.text_row;
    s.column = p.text_column;
    s.held = p.held_line_end != 0;
    return s;
}

// "" when the pixels agree, else where they first differ, in text cells.
std::string first_difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got.size() != want.size()) return "page sizes differ";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            const size_t x = i % 640, y = i / 640;
            return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") in row " +
                   std::to_string(y / 16 + 1) + ", column " + std::to_string(x / 8 + 1) + ": " +
                   std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
        }
    }
    return "";
}

void invert_cell(std::vector<uint8_t>& pixels, int row, int column) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) pixels[static_cast<size_t>(640) * (16 * (row - 1) + y) + 8 * (column - 1) + x] ^= 15;
}

struct prompt_place {
    int row, column;
    const char* prompt;
};
const prompt_place first_entry{4, 12, "Number of poles: "};  // echo from column 29
const prompt_place third_entry{4, 56, "Multiplex: m="};      // echo from column 69

struct entry_outcome {
    float value = 0;
    page_state end;          // the page when input_values returned
    bool stopped = false;    // it returned on the stop request, not on Enter
    page_state waiting;      // the page when the entry first waited with no key left
};

class numeric_entry : public ::testing::Test {
protected:
    scripted_host keyboard;

    void SetUp() override { fresh_layer(); }
    void TearDown() override { fresh_screen_layer(); }

    void fresh_layer() {
        fresh_screen_layer();
        keyboard.reset();
        set_host(&keyboard);
    }

    static void print(std::string_view text, int32_t line_end) {
        print_string(temp_string_copy(text.data(), static_cast<uint32_t>(text.size())), line_end);
    }

    static void show_prompt(const prompt_place& at) {
        set_screen_mode(12, 0, 0, 0, 0, 1);
        print("An earlier line that a scroll moves", 0);
        locate_text_cursor(at.row, at.column, 0, 0, 0, 3);
        print(at.prompt, 0);
    }

    // Types the keys into an entry after the prompt, as the routine calls it.
    entry_outcome enter(const key_list& keys, const prompt_place& at = first_entry) {
        fresh_layer();
        show_prompt(at);
        keyboard.keys = keys;
        float target = -1.0f;
        input_types[1] = single_type_word;
        input_targets[1] = &target;
        input_values(1, 1);
        entry_outcome out;
        out.value = target;
        out.end = capture_page();
        out.stopped = stop_requested.load() != 0;
        out.waiting = {keyboard.waiting_pixels, keyboard.waiting_row, keyboard.waiting_column, keyboard.waiting_held};
        return out;
    }

    // The page as printing leaves it with the text after the prompt.
    page_state printed(std::string_view text, bool line_end, const prompt_place& at = first_entry) {
        fresh_layer();
        show_prompt(at);
        print(text, 0);
        if (line_end) print_string(empty_text(), 1);
        return capture_page();
    }

    void expect_page(const page_state& got, const page_state& want, const std::string& what) {
        EXPECT_EQ(first_difference(got.pixels, want.pixels), "") << what;
        EXPECT_EQ(got.row, want.row) << what;
        EXPECT_EQ(got.column, want.column) << what;
        EXPECT_EQ(got.held, want.held) << what;
    }
};

struct entry_case {
    std::string label;
    key_list keys;       // Enter follows
    std::string shown;   // the line after the prompt once Enter is pressed
    float value;
};

TEST_F(numeric_entry, keys_shown_line_and_stored_value) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::string sixteen_f(16, 'F');
    const std::vector<entry_case> cases = {
        {"digits", typed("12"), "12", 12.0f},
        {"lone minus", typed("-"), "-", 0.0f},
        {"exponent letter alone", typed("1e"), "1e", 1.0f},
        {"W 41 refused", typed("1e40"), "1e4", 10000.0f},
        {"1e38", typed("1e38"), "1e38", 1e38f},
        {"above 3402823 at W 39", typed("4e38"), "4e3", 4000.0f},
        {"leading zero before a digit", typed("007"), "0", 0.0f},
        {"hexadecimal", typed("&H1F"), "&H1F", 31.0f},
        {"hexadecimal lower case", typed("&hff"), "&hff", 255.0f},
        {"octal", typed("&O17"), "&O17", 15.0f},
        {"ampersand and digit", typed("&1"), "&", 0.0f},
        {"fraction", typed("3.5"), "3.5", 3.5f},
        {"backspace", typed("12\b3"), "13", 13.0f},
        {"plus refused", typed("+5"), "5", 5.0f},
        {"D refused", typed("1D5"), "15", 15.0f},
        {"second point refused", typed("1.2.3"), "1.23", 1.23f},
        {"nine digits with a fraction", typed("1234567.89"), "1234567.8", 1234567.75f},
        {"lone fraction zero", typed("1234567.00"), "1234567.0", 1234567.0f},
        {"no digit limit without fraction", typed("123456789"), "123456789", 123456792.0f},
        {"point first", typed(".5"), ".5", 0.5f},
        {"lone point", typed("."), ".", 0.0f},
        {"exponent right after point", typed("1.e"), "1.", 1.0f},
        {"exponent on zero", typed("0.0e"), "0.0", 0.0f},
        {"exponent leading zero", typed("1e05"), "1e0", 1.0f},
        {"second exponent sign", typed("1e+-5"), "1e+5", 100000.0f},
        {"below the smallest single", typed("4e-46"), "4e-4", 4e-4f},
        {"smallest single", typed("1.4e-45"), "1.4e-45", std::numeric_limits<float>::denorm_min()},
        {"below 1401298 at W -44", typed("1.3e-45"), "1.3e-4", 1.3e-4f},
        {"quoted", typed("\"12\""), "\"12\"", 12.0f},
        {"after closing quote", typed("\"12\"3"), "\"12\"", 12.0f},
        {"comma", typed("1,5"), "15", 15.0f},
        {"minus zero", typed("-0"), "-0", 0.0f},
        {"minus zero with fraction", typed("-0.0"), "-0.0", -0.0f},
        {"seven-digit band above the largest", typed("3.4028236e38"), "3.4028236e38", inf},
        {"seventeen hexadecimal digits", typed("&H" + sixteen_f + "F"), "&H" + sixteen_f, 18446744073709551616.0f},
        {"tab", typed("\t"), "", 0.0f},
        {"arrow", up_arrow, "", 0.0f},
        {"tab after digits", typed("12\t3"), "123", 123.0f},
        {"arrow between digits", typed("1") + up_arrow + typed("2"), "12", 12.0f},
        {"backspace on empty", typed("\b5"), "5", 5.0f},
        {"backspace after refused key", typed("12x\b"), "1", 1.0f},
        {"bell", typed("\a7"), "7", 7.0f},
        {"line feed, vertical tab, form feed, 28 to 31 ignored", typed("\n\v\f\x1c\x1d\x1e\x1f" "8"), "8", 8.0f},
        {"control code echoed and refused", typed("\x01" "9"), "9", 9.0f},
        {"enter on empty", {}, "", 0.0f},
    };
    for (const entry_case& c : cases) {
        const entry_outcome got = enter(c.keys + typed("\r"));
        const page_state want = printed(c.shown, true);
        EXPECT_FALSE(got.stopped) << c.label;
        EXPECT_EQ(bits_of(got.value), bits_of(c.value)) << c.label << ": " << got.value << " instead of " << c.value;
        expect_page(got.end, want, c.label);
    }
}

TEST_F(numeric_entry, block_cursor_inverts_the_cell_while_waiting) {
    const entry_outcome got = enter(typed("12"));
    page_state want = printed("12", false);
    ASSERT_EQ(want.column, 31);
    invert_cell(want.pixels, 4, 31);
    EXPECT_TRUE(got.stopped);
    expect_page(got.waiting, want, "while waiting");
}

// The stop request seen in the wait returns at once: no line end, the variable holds the
// value typed so far, and no further poll happens.
TEST_F(numeric_entry, stop_request_returns_without_line_end) {
    const entry_outcome got = enter(typed("12"));
    EXPECT_TRUE(got.stopped);
    EXPECT_EQ(keyboard.idle_polls, 1);
    EXPECT_EQ(got.value, 12.0f);
    EXPECT_EQ(got.end.row, 4);
    EXPECT_EQ(got.end.column, 31);
    EXPECT_FALSE(got.end.held);
}

// Keys that reach the end of the row: the twelfth character of the third entry fills
// column 80 with the line end held and the block covering it; a refused key there is
// taken back to exactly that state, and the next accepted key goes to the next row.
// On row 29 the same keys scroll the text view, and the redraw must scroll with them.
TEST_F(numeric_entry, echo_at_the_end_of_the_row) {
    for (int row : {4, 29}) {
        const prompt_place at{row, third_entry.column, third_entry.prompt};
        const std::string label = "row " + std::to_string(row);

        const entry_outcome twelve = enter(typed("123456789012"), at);
        page_state want = printed("123456789012", false, at);
        EXPECT_EQ(want.column, 80) << label;
        EXPECT_TRUE(want.held) << label;
        invert_cell(want.pixels, row, 80);
        expect_page(twelve.waiting, want, label + ", twelve characters");

        const entry_outcome refused = enter(typed("123456789012x"), at);
        expect_page(refused.waiting, want, label + ", refused key at column 80");

        const entry_outcome thirteen = enter(typed("123456789012x3\r"), at);
        expect_page(thirteen.end, printed("1234567890123", true, at), label + ", thirteenth character");
        EXPECT_EQ(bits_of(thirteen.value), bits_of(1234567890123.0f)) << label;

        const entry_outcome back = enter(typed("12345678901234x\b\r"), at);
        expect_page(back.end, printed("1234567890123", true, at), label + ", refused and removed on the next row");
    }
}

TEST_F(numeric_entry, digit_limits_of_long_entries) {
    const std::string zeros43(43, '0');
    struct long_case {
        std::string label, keys, shown;
        float value;
    };
    const std::vector<long_case> cases = {
        // 43 zeros after the point: W = -43, seven times the smallest single.
        {"43 zeros then 1", "." + zeros43 + "1", "." + zeros43 + "1", 7 * std::numeric_limits<float>::denorm_min()},
        {"44th zero refused", "." + zeros43 + "01", "." + zeros43 + "1", 7 * std::numeric_limits<float>::denorm_min()},
        {"44th zero refused at the end", "." + zeros43 + "0", "." + zeros43, 0.0f},
        {"39 nines keep 38", std::string(39, '9'), std::string(38, '9'), 99999999999999999999999999999999999999.0f},
        {"39 ones accepted, the 40th refused", std::string(40, '1'), std::string(39, '1'),
         111111111111111111111111111111111111111.0f},
    };
    for (const long_case& c : cases) {
        const entry_outcome got = enter(typed(c.keys + "\r"));
        EXPECT_EQ(bits_of(got.value), bits_of(c.value)) << c.label;
        expect_page(got.end, printed(c.shown, true), c.label);
    }
}

// Any request the entry cannot serve is refused like a bad argument and reads no key.
TEST_F(numeric_entry, unsupported_variable_kinds_read_nothing) {
    show_prompt(first_entry);
    keyboard.keys = typed("5\r");
    float target = -1.0f;
    input_targets[1] = &target;
    input_types[1] = 0x20000040;  // a double-precision variable
    input_values(1, 1);
    EXPECT_EQ(target, -1.0f);
    EXPECT_EQ(keyboard.next, 0u);
    EXPECT_EQ(pending_error_code(), illegal_function_call);
}

struct check_case {
    const char* text;
    bool accepted;
    float value;
};

TEST(entry_check, acceptance_and_value) {
    const float inf = std::numeric_limits<float>::infinity();
    const float max = std::numeric_limits<float>::max();  // 3.40282347E+38
    const check_case cases[] = {
        {"", true, 0.0f},
        {"\"", true, 0.0f},
        {"\"\"", true, 0.0f},
        {"\"12", true, 12.0f},
        {"\"1,2\"", false, 0.0f},
        {"12\"", false, 0.0f},
        {"1,", false, 0.0f},
        {"&", true, 0.0f},
        {"&H", true, 0.0f},
        {"&o", true, 0.0f},
        {"&Q", false, 0.0f},
        {"&H1G", false, 0.0f},
        {"&O8", false, 0.0f},
        {"\"&H10\"", true, 16.0f},
        {"-&H1", false, 0.0f},
        {"&HFFFFFF", true, 16777215.0f},
        {"&H1000001", true, 16777216.0f},  // ties to even
        {"&H1000003", true, 16777220.0f},
        {"&O1777777777777777777777", true, 18446744073709551616.0f},
        {"&O2000000000000000000000", false, 0.0f},
        {"-", true, 0.0f},
        {"--1", false, 0.0f},
        {"-.", true, 0.0f},
        {"-0.", true, -0.0f},
        {"0.", true, 0.0f},
        {".0", true, 0.0f},
        {"0e1", false, 0.0f},
        {"-e1", false, 0.0f},
        {"1 ", false, 0.0f},
        {" 1", false, 0.0f},
        {"1e-", true, 1.0f},
        {"1e+", true, 1.0f},
        {"1e0", true, 1.0f},
        {"1e-0", true, 1.0f},
        {"1e-05", false, 0.0f},
        {"1e5e", false, 0.0f},
        {"1E2", true, 100.0f},
        {".5e1", true, 5.0f},
        {".e1", false, 0.0f},
        {".0e1", false, 0.0f},
        {"0.00", true, 0.0f},
        {"1.5e", true, 1.5f},
        {"3402823e32", true, 3.402823e38f},
        {"3402824e32", false, 0.0f},
        {"3.4028235e38", true, max},
        {"-3.4028235e38", true, -max},
        {"-3.4028239e38", true, -inf},
        {"3.4028234e38", true, max},
        {"34028240000000000000000000000000000000", true, 34028240000000000000000000000000000000.0f},
        {"340282300000000000000000000000000000000", true, 340282300000000000000000000000000000000.0f},
        {"340282400000000000000000000000000000000", false, 0.0f},
        {"1e39", false, 0.0f},
        {"1e38", true, 1e38f},
        {"1.401298e-45", true, std::numeric_limits<float>::denorm_min()},
        {"1.401297e-45", false, 0.0f},
        {"1.5e-45", true, std::numeric_limits<float>::denorm_min()},
        {"2.2e-45", true, 2 * std::numeric_limits<float>::denorm_min()},
        {"9e-45", true, 6 * std::numeric_limits<float>::denorm_min()},
        {"9e-46", false, 0.0f},
        // 43 zeros after the point are the most; the value is then 0.d x 10 to the power -43.
        {"0.00000000000000000000000000000000000000000001401298", true, 10 * std::numeric_limits<float>::denorm_min()},
        {"0.00000000000000000000000000000000000000000001", true, 7 * std::numeric_limits<float>::denorm_min()},
        {"0.000000000000000000000000000000000000000000001", false, 0.0f},  // 44 zeros
        {".00000000000000000000000000000000000000000000", false, 0.0f},     // 44 zeros, all of them
        {"0.12345678", true, 0.12345678f},
        {"0.123456789", false, 0.0f},
        {"0.0012345678", true, 0.0012345678f},
        {"12345678.", true, 12345678.0f},
        {"12345678.9", false, 0.0f},
        {"12345678.0", true, 12345678.0f},  // a lone fraction digit 0 does not count
        {"12345678.00", false, 0.0f},
        {"1.2345678", true, 1.2345678f},
        {"1.23456789", false, 0.0f},
        {"123456789012e-3", true, 123456789.012f},
        {"1e9999999999999999999", false, 0.0f},
        {"1e-9999999999999999999", false, 0.0f},
        {"nan", false, 0.0f},
        {"inf", false, 0.0f},
        {"0x10", false, 0.0f},
    };
    for (const check_case& c : cases) {
        float value = -1.0f;
        EXPECT_EQ(check_single_entry(c.text, value), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_EQ(bits_of(value), bits_of(c.value)) << '"' << c.text << "\": " << value << " instead of " << c.value;
        }
    }
}

TEST(entry_check, hexadecimal_and_octal_constants) {
    struct constant_case {
        const char* text;
        int kind;
        uint64_t value;
    };
    const constant_case cases[] = {
        {"", 1, 0},
        {"&", 1, 0},
        {"12", 0, 0},
        {"&X1", 0, 0},
        {"&H", 1, 0},
        {"&h1f", 1, 31},
        {"&HaBcD", 1, 0xABCD},
        {"&H-1", 0, 0},
        {"&HFFFFFFFFFFFFFFFF", 1, UINT64_MAX},
        {"&H0FFFFFFFFFFFFFFFF", 0, 0},  // seventeen digits, even with a leading zero
        {"&O", 2, 0},
        {"&o17", 2, 15},
        {"&O9", 0, 0},
        {"&O1777777777777777777777", 2, UINT64_MAX},
        {"&O0777777777777777777777", 2, UINT64_MAX >> 1},
        {"&O2000000000000000000000", 0, 0},
        {"&O777777777777777777777", 2, (uint64_t{1} << 63) - 1},  // 21 digits, any first digit
        {"&O00000000000000000000001", 0, 0},                     // 23 digits
    };
    for (const constant_case& c : cases) {
        const hex_octal h = parse_hex_octal(c.text);
        EXPECT_EQ(h.kind, c.kind) << c.text;
        if (c.kind != 0) {
            EXPECT_EQ(h.value, c.value) << c.text;
        }
    }
}

// Random decimal texts in every shape the entry knows: whatever the check accepts must hold
// the single nearest to the text as written.
TEST(entry_check, accepted_texts_hold_the_nearest_single) {
    std::mt19937 random(20240521);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto digits = [&](int count, bool nonzero_first) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>('0' + (i == 0 && nonzero_first ? 1 + pick(9) : pick(10)));
        return s;
    };
    int accepted = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        if (pick(2)) text += '-';
        const int whole = pick(4);  // none, a zero, or digits
        if (whole == 1) text += '0';
        if (whole >= 2) text += digits(1 + pick(40), true);
        if (whole == 1 || pick(2)) {
            text += '.';
            text += std::string(pick(3) == 0 ? pick(46) : 0, '0');
            text += digits(pick(10), false);
        }
        if (pick(2)) {
            text += pick(2) ? 'e' : 'E';
            const int sign = pick(3);
            if (sign == 1) text += '-';
            if (sign == 2) text += '+';
            text += digits(1 + pick(2), true);
        }
        float value;
        if (!check_single_entry(text, value)) continue;
        if (text == "-0" || text.find_first_of("0123456789") == std::string::npos) continue;
        ++accepted;
        const float nearest = std::strtof(text.c_str(), nullptr);
        ASSERT_EQ(bits_of(value), bits_of(nearest)) << text;
        // Only the seven-digit band at the top of the range may leave the finite singles.
        if (std::isinf(value)) {
            std::string significant;
            for (char c : text.substr(0, text.find_first_of("eE")))
                if (c >= '0' && c <= '9' && (c != '0' || !significant.empty())) significant += c;
            ASSERT_EQ(significant.substr(0, 7), "3402823") << text;
        }
    }
    EXPECT_GT(accepted, 10000);
}

}  // namespace
