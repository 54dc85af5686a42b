// The decimal text of a single: fixed or exponent form, 7 significant digits at most.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "screen/core/number_text.hpp"
#include "screen/core/text_store.hpp"
#include "screen/headless/headless.hpp"

namespace {

// Copies exactly `length` bytes from the text record, so the comparison does not depend on a
// terminating zero.
std::string as_string(text_ref t) { return std::string(reinterpret_cast<const char*>(t->bytes), t->length); }

// Each test starts from a fresh screen layer, and TearDown releases every temporary text from mark
// 0, so texts made by `single_to_text` do not carry into the next test.
class NumberText : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen_layer(); }
    void TearDown() override { release_temp_strings(0, 0); }
};

TEST_F(NumberText, FixedAndExponentForms) {
    struct number_case {
        float value;
        const char* text;
    };
    // The expected texts read as follows: a blank before a non-negative value and a minus before a
    // negative one, no zero before the point, and the fixed form while it needs at most seven
    // digits. Otherwise the exponent form is used: 0.01234567 would need eight decimals and
    // 10000000 eight digits.
    const number_case cases[] = {
        {4.0f, " 4"},
        {100.0f, " 100"},
        {-7.0f, "-7"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {0.1f, " .1"},
        {1.0f / 3.0f, " .3333333"},
        {-2.0f / 3.0f, "-.6666667"},
        {0.012345f, " .012345"},
        {0.1234567f, " .1234567"},
        {0.01234567f, " 1.234567E-02"},
        {-1234.5f, "-1234.5"},
        {123456.7f, " 123456.7"},
        {999999.94f, " 999999.9"},
        {9999999.0f, " 9999999"},
        {-9999999.0f, "-9999999"},
        {10000000.0f, " 1E+07"},
        {12345678.0f, " 1.234568E+07"},
        {1e10f, " 1E+10"},
        {2.5e15f, " 2.5E+15"},
        {1e-7f, " .0000001"},
        {-1e-7f, "-.0000001"},
        {1e-8f, " 1E-08"},
        {1.5e-7f, " 1.5E-07"},
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        {-std::numeric_limits<float>::max(), "-3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
        {std::numeric_limits<float>::min(), " 1.175494E-38"},
        {24.0f, " 24"},
        {3.5f, " 3.5"},
        {7.0f, " 7"},
        {std::numeric_limits<float>::infinity(), " Inf"},
        {-std::numeric_limits<float>::infinity(), "-Inf"},
        {std::numeric_limits<float>::quiet_NaN(), " NaN"},
        {-std::numeric_limits<float>::quiet_NaN(), " NaN"},
    };
    for (const auto& c : cases) {
        text_ref t = single_to_text(c.value);
        EXPECT_EQ(as_string(t), c.text) << "value " << c.value;
        // Every result is a temporary text, which is why TearDown and the `release_temp_strings`
        // calls below are needed.
        EXPECT_TRUE(t->temporary);
    }
}

// Every finite single gives 2 to 13 characters, starts with a blank or a minus sign,
// never ends with a blank and reads back to the value rounded to 7 digits.
TEST_F(NumberText, ShapeHoldsOverTheWholeRange) {
    // The mark is taken once, and releasing back to it after each value keeps the temporary store
    // from growing over the thousands of iterations.
    const uint32_t mark = temp_string_mark();
    // Walks the 32-bit patterns with a fixed stride, sampling values of both signs from zero up
    // through the subnormals to the largest exponents.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x000F00F1ull) {
        const uint32_t b = static_cast<uint32_t>(bits);
        float v;
        // `memcpy` reinterprets the bit pattern as a float.
        std::memcpy(&v, &b, sizeof v);
        // Infinity and NaN patterns are skipped here; their texts are checked in the table above.
        if (!std::isfinite(v)) continue;
        const std::string s = as_string(single_to_text(v));
        SCOPED_TRACE(s);
        ASSERT_GE(s.size(), 2u);
        ASSERT_LE(s.size(), 13u);
        ASSERT_TRUE(s[0] == ' ' || s[0] == '-');
        ASSERT_NE(s.back(), ' ');
        // Both zeros print as " 0", which reads back as +0 and would not match the sign that %.6E
        // shows for -0.
        if (s == " 0") continue;
        const double back = std::strtod(s.c_str(), nullptr);
        char seven[32], again[32];
        // Seven significant digits on both sides: equal strings mean the text kept the value to
        // seven digits.
        std::snprintf(seven, sizeof seven, "%.6E", static_cast<double>(v));
        std::snprintf(again, sizeof again, "%.6E", back);
        ASSERT_STREQ(seven, again);
        release_temp_strings(mark, 0);
    }
}

}  // namespace
