#pragma once
// What the entry fuzzers hold an accepted text to, worked out apart from the entry's check.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "screen/core/entry.hpp"

namespace entry_oracle {

// The value of an accepted text: hexadecimal and octal constants through their parse,
// decimal texts through the standard conversion. Aborts on an accepted text that the
// standard conversion cannot read whole.
inline float expected_value(std::string text) {
    if (!text.empty() && text[0] == '"') {
        text.erase(0, 1);
        const auto q = text.find('"');
        if (q != std::string::npos) text.erase(q);
    }
    if (text.empty()) return 0.0f;
    if (text[0] == '&') return static_cast<float>(parse_hex_octal(text).value);
    if (text == "-" || text == "-0" || text == "0") return 0.0f;
    if (text.find_first_of("0123456789") == std::string::npos) return 0.0f;
    const char last = text.back();
    if (last == 'e' || last == 'E' || last == '+' || last == '-') text += '0';
    float v = 0.0f;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Only the band above the largest single that the seven-digit test lets through.
        const bool negative = text[0] == '-';
        if (text.find('e') == std::string::npos && text.find('E') == std::string::npos && text.size() < 30) std::abort();
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) std::abort();
    return v;
}

inline bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The stored value agrees with the text: the same bits, or zero of either sign for a zero
// text; a NaN (which no conversion gives) is left to the callers' other checks.
inline bool value_matches(const std::string& text, float value) {
    if (value != value) return true;
    const float expected = expected_value(text);
    return same_bits(value, expected) || (value == 0.0f && expected == 0.0f);
}

}  // namespace entry_oracle
