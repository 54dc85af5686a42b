#pragma once
// The routine's arithmetic: single-precision storage, evaluation with a 64-bit
// significand, INT through floor of the value rounded to double, whole-number
// arguments rounded to nearest-even, and the double-precision record of a counted loop.
#include <cmath>
#include <cstdint>
#include <limits>

using ext = long double;
static_assert(std::numeric_limits<ext>::digits == 64, "evaluation needs the 64-bit significand of x87 extended");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

// A store into a variable, or a single-precision argument: one rounding, to nearest even.
inline float single(ext v) { return static_cast<float>(v); }

// INT(x): x rounded to double, then floor; the caller rounds to single when it stores.
inline ext int_of(ext x) { return std::floor(static_cast<double>(x)); }

// A whole-number argument from an expression: nearest, ties to even, as a signed 64-bit
// integer whose low 32 bits are passed.
inline int32_t whole_arg(ext x) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::llrintl(x))));
}

// The state of one FOR statement. The loop variable itself is a single-precision variable.
struct for_record {
    double counter = 0;
    double limit = 0;
    double step = 0;
};

// Entry: start, limit and step each evaluated once and rounded to double.
inline void loop_enter(for_record& r, ext start, ext limit, ext step) {
    r.counter = static_cast<double>(start);
    r.limit = static_cast<double>(limit);
    r.step = static_cast<double>(step);
}
// Top of a pass: the variable takes the counter (rounded to single), then the exit test.
// True when the pass runs. A NaN counter or limit never ends the loop by this test.
inline bool loop_pass(const for_record& r, float& variable) {
    variable = static_cast<float>(r.counter);
    return !(r.counter > r.limit);
}
// Loop end: the counter advances from the variable as stored, not from the old counter.
inline void loop_advance(for_record& r, float variable) {
    r.counter = static_cast<double>(static_cast<ext>(variable) + static_cast<ext>(r.step));
}
