#pragma once
#include "screen/core/text_store.hpp"

// The decimal text of a single-precision value: at most 7 significant digits, a leading
// blank for values of zero or more, fixed or exponent form. Infinities give " Inf" or
// "-Inf", a NaN " NaN". Returns a new temporary text.
text_ref single_to_text(float value);
