#include "screen/core/entry.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "screen/core/errors.hpp"
#include "screen/core/events.hpp"
#include "screen/core/host.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"

uint32_t input_types[8] = {};
void* input_targets[8] = {};

namespace {

constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr size_t entry_limit = 255;
constexpr int wait_ms = 10;
constexpr int tab_width = 8;

// Critical-error numbers of the two page copies an entry holds.
constexpr int32_t snapshot_storage = 16;
constexpr int32_t scratch_storage = 17;

// Digits of the largest and of the smallest positive single, with the decimal positions
// at which an entry's leading digits are held against them.
constexpr char largest_digits[] = "3402823";
constexpr int largest_position = 39;
constexpr char smallest_digits[] = "1401298";
constexpr int smallest_position = -44;
// Zeros after the point before the first nonzero digit, and digits of a number with a fraction.
constexpr int most_leading_fraction_zeros = 43;
constexpr int most_fraction_digits = 8;
// An exponent beyond this is out of range whatever the digits; keeps the sum in an int.
constexpr int exponent_clamp = 100000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A full copy of the page for the entry, or the critical error of its storage.
std::unique_ptr<image_record> page_copy(const image_record& p, int32_t storage) {
    std::unique_ptr<image_record> copy = clone_image(p);
    if (!copy) critical_error(storage, "Out of memory");
    return copy;
}

// The block cursor: the cell at the text cursor with its colours inverted against the
// foreground. Applying it twice gives the cell back.
void invert_cursor_cell() {
    image_record& p = page();
    const int x0 = cell_width * (p.text_column - 1);
    const int y0 = cell_height * (p.text_row - 1);
    if (x0 < 0 || y0 < 0 || x0 + cell_width > p.width || y0 + cell_height > p.height) return;
    const uint8_t f = static_cast<uint8_t>(p.foreground & 15);
    for (int r = 0; r < cell_height; ++r) {
        uint8_t* row = p.pixels + static_cast<size_t>(p.width) * (y0 + r) + x0;
        for (int x = 0; x < cell_width; ++x) pixel_store(row + x, static_cast<uint8_t>((pixel_load(row + x) ^ f) & 15));
    }
    page_touched();
}

// Compares the leading significant digits with a limit: -1 below it, 0 equal as far as
// compared, 1 above it.
int compare_with_limit(const std::string& significant, const char* limit) {
    for (size_t i = 0; i < 7 && i < significant.size(); ++i) {
        if (significant[i] != limit[i]) return significant[i] > limit[i] ? 1 : -1;
    }
    return 0;
}

}  // namespace

hex_octal parse_hex_octal(std::string_view text) {
    if (text.empty()) return {1, 0};
    if (text[0] != '&') return {0, 0};
    if (text.size() == 1) return {1, 0};
    int kind;
    switch (text[1]) {
        case 'H': case 'h': kind = 1; break;
        case 'O': case 'o': kind = 2; break;
        default: return {0, 0};
    }
    if (text.size() == 2) return {kind, 0};

    uint64_t value = 0;
    if (kind == 1) {
        // Sixteen hexadecimal digits fill 64 bits exactly.
        if (text.size() > 18) return {0, 0};
        for (size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            unsigned digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else return {0, 0};
            value = value * 16 + digit;
        }
        return {1, value};
    }
    // Twenty-two octal digits hold 66 bits; only a first digit of 0 or 1 keeps them in 64.
    if (text.size() > 24) return {0, 0};
    if (text.size() == 24 && text[2] != '0' && text[2] != '1') return {0, 0};
    for (size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '7') return {0, 0};
        value = value * 8 + static_cast<unsigned>(c - '0');
    }
    return {2, value};
}

bool check_single_entry(std::string_view entry_text, float& value) {
    value = 0.0f;

    // The field: a leading double quote encloses the number; outside it a comma would
    // start a second value, which a one-value entry cannot take.
    std::string_view s = entry_text;
    if (!s.empty() && s[0] == '"') {
        const size_t close = s.find('"', 1);
        if (close == std::string_view::npos) {
            s = s.substr(1);
        } else {
            if (close + 1 != s.size()) return false;
            s = s.substr(1, close - 1);
        }
    } else if (s.find(',') != std::string_view::npos) {
        return false;
    }

    if (s.empty()) return true;

    if (s[0] == '&') {
        const hex_octal h = parse_hex_octal(s);
        if (h.kind == 0) return false;
        value = static_cast<float>(h.value);
        return true;
    }

    // The text handed to the conversion, spelt the way strtof reads it.
    std::string number;
    std::string significant;
    size_t i = 0;
    int n = 0, f = 0, z = 0;
    bool any_digit = false;
    bool fraction_is_single_zero = false;

    if (s[0] == '-') {
        number += '-';
        i = 1;
        if (s.size() == 1) return true;
    }

    enum class part { whole, fraction, exponent, done } at = part::whole;

    if (s[i] == '0') {
        // A leading zero stands alone or before the point, and is no significant digit.
        if (i + 1 == s.size()) return true;  // "-0" is plain zero: nothing is converted
        if (s[i + 1] != '.') return false;
        any_digit = true;
        number += "0.";
        i += 2;
        at = part::fraction;
    }

    if (at == part::whole) {
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (is_digit(c)) {
                ++n;
                any_digit = true;
                significant += c;
                number += c;
            } else if (c == '.') {
                number += '.';
                ++i;
                at = part::fraction;
                break;
            } else if (c == 'E' || c == 'e') {
                if (n == 0) return false;
                ++i;
                at = part::exponent;
                break;
            } else {
                return false;
            }
        }
        if (at == part::whole) at = part::done;
    }

    if (at == part::fraction) {
        const size_t point_end = i;
        bool nonzero_seen = false;
        at = part::done;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (is_digit(c)) {
                ++f;
                any_digit = true;
                if (c != '0') nonzero_seen = true;
                if (!nonzero_seen) ++z;
                if (c != '0' || !significant.empty()) significant += c;
                number += c;
            } else if (c == 'E' || c == 'e') {
                if (i == point_end || significant.empty()) return false;
                ++i;
                at = part::exponent;
                break;
            } else {
                return false;
            }
        }
        fraction_is_single_zero = f == 1 && z == 1;
    }

    int exponent = 0;
    if (at == part::exponent) {
        bool exponent_negative = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
            exponent_negative = s[i] == '-';
            ++i;
        }
        const size_t digits_start = i;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (!is_digit(c)) return false;
            if (i == digits_start && c == '0' && i + 1 < s.size()) return false;
            if (exponent < exponent_clamp) exponent = exponent * 10 + (c - '0');
        }
        if (i > digits_start) {
            number += exponent_negative ? "e-" : "e";
            number.append(s.substr(digits_start, i - digits_start));
        }
        if (exponent_negative) exponent = -exponent;
    }

    // Length and range.
    if (fraction_is_single_zero) f = z = 0;
    if (z > most_leading_fraction_zeros) return false;
    const bool zero = n == 0 && f == z;
    if (!zero) {
        const int w = n > 0 ? n + exponent : exponent - z;
        if (w > largest_position) return false;
        if (w == largest_position && compare_with_limit(significant, largest_digits) > 0) return false;
        if (f > 0) {
            if (n > 0 && n + f > most_fraction_digits) return false;
            if (n == 0 && f - z > most_fraction_digits) return false;
        }
        if (w < smallest_position) return false;
        if (w == smallest_position && compare_with_limit(significant, smallest_digits) < 0) return false;
    }

    // Conversion: the nearest single, correctly rounded by the C library; the few texts
    // that pass the seven-digit range test above the largest finite value become infinite.
    if (!any_digit) return true;
    value = std::strtof(number.c_str(), nullptr);
    return true;
}

void input_values(int32_t variable_count, int32_t line_end) {
    // Only one single-precision variable is ever read; anything else is a call the
    // entry cannot serve, reported like any other bad argument.
    if (variable_count != 1 || input_types[1] != single_type_word || input_targets[1] == nullptr) {
        raise_error(illegal_function_call);
        return;
    }
    float* target = static_cast<float*>(input_targets[1]);

    // The snapshot holds the page as the call found it; redraws are prepared on the scratch
    // copy, where the renderer does not look.
    const std::unique_ptr<image_record> snapshot = page_copy(page(), snapshot_storage);
    const std::unique_ptr<image_record> scratch = page_copy(page(), scratch_storage);

    const uint32_t mark = temp_string_mark();
    std::string accepted;
    int pending_blanks = 0;
    bool cursor_shown = false;
    float value = 0.0f;
    *target = 0.0f;
    check_single_entry(accepted, value);
    *target = value;

    // Puts the accepted text back on the page as a redraw from the snapshot, reaching the
    // page in one copy so that the shown page goes straight from the old line to the new.
    auto redraw = [&] {
        copy_image_into(*scratch, *snapshot);
        // Printing does nothing while an error is pending; the redraw follows suit.
        if (!error_pending())
            for (char c : accepted) {
                const auto byte = static_cast<uint8_t>(c);
                print_bytes_on(*scratch, &byte, 1, false);  // exactly as the echo printed it
            }
        image_record& shown = page();
        pixels_copy(shown.pixels, scratch->pixels, static_cast<size_t>(shown.width) * shown.height);
        shown.text_row = scratch->text_row;
        shown.text_column = scratch->text_column;
        shown.held_line_end = scratch->held_line_end;
    };

    for (;;) {
        if (!cursor_shown) {
            invert_cursor_cell();
            cursor_shown = true;
        }
        uint8_t code;
        if (pending_blanks > 0) {
            --pending_blanks;
            if (stop_requested.load()) break;
            code = ' ';
        } else {
            host().sleep_ms(wait_ms);
            text_ref key = poll_key();
            if (stop_requested.load()) break;
            const bool one_byte = key && key->length == 1;
            code = one_byte ? key->bytes[0] : 0;
            release_temp_strings(mark, 0);
            if (!one_byte) continue;
        }

        invert_cursor_cell();
        cursor_shown = false;

        switch (code) {
            case 13: {
                if (line_end != 0) print_string(empty_text(), 1);
                release_temp_strings(mark, 0);
                return;
            }
            case 8:
                if (!accepted.empty()) {
                    accepted.pop_back();
                    redraw();
                }
                break;
            case 9:
                pending_blanks = tab_width - static_cast<int>(accepted.size() % tab_width);
                break;
            case 7: {
                const char bell = 7;
                print_string(temp_string_copy(&bell, 1), 0);
                break;
            }
            case 10: case 11: case 12: case 28: case 29: case 30: case 31:
                break;
            default: {
                if (accepted.size() >= entry_limit) break;
                const char c = static_cast<char>(code);
                print_string(temp_string_copy(&c, 1), 0);
                accepted.push_back(c);
                float candidate;
                if (!check_single_entry(accepted, candidate)) {
                    accepted.pop_back();
                    redraw();
                }
                break;
            }
        }
        release_temp_strings(mark, 0);
        check_single_entry(accepted, value);
        *target = value;
    }

    // The process is ending: no line end; the cursor may stay on the page.
    release_temp_strings(mark, 0);
}
