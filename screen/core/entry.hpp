#pragma once
// Numeric entry: reads one value from the keyboard with echo, block cursor and a
// check of the whole text after every key.
#include <cstdint>
#include <string_view>

inline constexpr uint32_t single_type_word = 0x20000020;

// Slot 1 (index 1) is the only one the program uses; slot 0 is unused.
extern uint32_t input_types[8];
extern void* input_targets[8];

void input_values(int32_t variable_count, int32_t line_end);

struct hex_octal { int kind; uint64_t value; };  // kind 0 none/malformed, 1 hexadecimal, 2 octal
hex_octal parse_hex_octal(std::string_view text);

// The acceptance check of a single-precision entry text: true when accepted, with the
// value it gives (pure; used by input_values and by tests and fuzzing).
bool check_single_entry(std::string_view entry_text, float& value);
