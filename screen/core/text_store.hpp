#pragma once
// Texts of the screen layer: byte strings with a 32-bit length and no terminator.
// A temporary text is also entered on the stack of temporaries; a statement that
// makes texts releases every temporary made since the routine's mark at its end.
#include <cstddef>
#include <cstdint>

struct screen_text {
    uint32_t length = 0;
    uint8_t* bytes = nullptr;
    bool temporary = false;  // on the stack of temporaries
    bool owns_bytes = false; // false for a text laid over a literal
};
using text_ref = screen_text*;

text_ref new_string(uint32_t length, int32_t temporary);
text_ref string_from_literal(const char* bytes, uint32_t length);
text_ref string_from_cstr(const char* bytes);
text_ref assign_string(text_ref destination, text_ref source);
text_ref concat_strings(text_ref first, text_ref second);
void free_string(text_ref t);
int32_t release_temp_strings(uint32_t mark, int32_t value);

// Height of the stack of temporaries: the routine notes it once as its mark.
uint32_t temp_string_mark();
// The two permanent texts made at start-up.
text_ref empty_text();
text_ref blank_text();
// A temporary text holding a copy of the given bytes (used by poll_key, number text).
text_ref temp_string_copy(const void* bytes, uint32_t length);

// Texts alive in the store, the two permanent ones included (for leak tests).
size_t live_text_count();
// Back to a fresh store: every text released, the permanent ones made anew.
void reset_text_store();
