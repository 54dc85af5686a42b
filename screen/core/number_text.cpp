/*
 * Turns a float into short decimal text. It formats the float's exact double value in scientific
 * form with seven significant digits, then drops trailing zeros. Moderate exponents then get fixed
 * notation; the rest get a compact exponent form.
 */
#include "screen/core/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Positions in the 14-character scientific text " d.ddddddE+xxx".
constexpr int sign_at = 0;
constexpr int first_digit_at = 1;
constexpr int point_at = 2;
constexpr int last_digit_at = 8;
constexpr int exponent_sign_at = 10;
constexpr int exponent_at = 11;
constexpr int scientific_length = 14;

text_ref make(const char* s) { return temp_string_copy(s, static_cast<uint32_t>(std::strlen(s))); }

}  // namespace

text_ref single_to_text(float value) {
    if (std::isnan(value)) return make(" NaN");
    if (std::isinf(value)) return make(value > 0 ? " Inf" : "-Inf");

    const double wide = value;  // exact: the digits are those of the single's own value
    char sci[32];
    // "% .6E" writes a sign or blank, one digit, the point and six more digits; 0.5 gives "
    // 5.000000E-001" once padded.
    int len = std::snprintf(sci, sizeof sci, "% .6E", wide);
    // Some formatters write two exponent digits, some three; the steps below read three.
    if (len == scientific_length - 1) {
        std::memmove(sci + exponent_at + 1, sci + exponent_at, static_cast<size_t>(len - exponent_at) + 1);
        sci[exponent_at] = '0';
        len = scientific_length;
    }

    // Significant digits kept: seven, less the trailing zeros.
    int kept = 7;
    for (int i = last_digit_at; i >= first_digit_at; --i) {
        if (i == point_at) continue;
        if (sci[i] != '0') break;
        --kept;
    }
    if (kept == 0) return make(" 0");  // also negative zero: never "-0"

    int exponent = (sci[exponent_at] - '0') * 100 + (sci[exponent_at + 1] - '0') * 10 + (sci[exponent_at + 2] - '0');
    if (sci[exponent_sign_at] == '-') exponent = -exponent;

    char out[40];
    // Fixed form is used when at most eight decimals are needed. For 0.5: kept 1, exponent -1,
    // decimals 1, giving " 0.5". Decimals never exceed 7 here, so one format digit holds it.
    if (exponent <= 6 && exponent - kept >= -8) {
        int decimals = kept - exponent - 1;
        if (decimals < 0) decimals = 0;
        const char format[] = {'%', ' ', '.', static_cast<char>('0' + decimals), 'f', '\0'};
        int n = std::snprintf(out, sizeof out, format, wide);
        // Drops the zero before the point, so " 0.5" becomes " .5" and "-0.5" becomes "-.5".
        if (n >= 2 && out[1] == '0') std::memmove(out + 1, out + 2, static_cast<size_t>(n - 1));
        return make(out);
    }

    int n = 0;
    out[n++] = sci[sign_at];
    out[n++] = sci[first_digit_at];
    if (kept > 1) {
        // Copies the point and the kept-1 fraction digits, so 12345680 becomes " 1.234568E+07".
        for (int i = point_at; i <= kept + 1; ++i) out[n++] = sci[i];
    }
    out[n++] = 'E';
    out[n++] = sci[exponent_sign_at];
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // Exponents up to 99 skip the padded leading digit and keep two.
    for (int i = magnitude <= 99 ? exponent_at + 1 : exponent_at; i < scientific_length; ++i) out[n++] = sci[i];
    out[n] = '\0';
    return make(out);
}
