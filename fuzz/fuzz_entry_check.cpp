// Long random key sequences through the entry's per-key acceptance check alone, the way
// the entry applies it: a key stays on the line only when the line with it is accepted,
// Backspace takes the last character back, Enter ends an answer and starts the next.
// Without the page, the echo and the key buffer this runs thousands of sequences of
// hundreds of keys a second, some fifty times as many as fuzz_entry, which checks the same
// rules and the page through the real entry.
//
// Checked at every key: an accepted line's value is the nearest single of its text; a
// refused key leaves the line and its value as they were; an accepted line holds only the
// characters of a number, a constant or a quoted field; a blank (what Tab types) is never
// accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "entry_oracle.hpp"
#include "screen/core/entry.hpp"

namespace {

// The line keeps no more than this, as in the entry; keys beyond it are not typed at all.
constexpr size_t entry_limit = 255;

bool number_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '.' || c == '+' ||
           c == '-' || c == '&' || c == 'H' || c == 'h' || c == 'O' || c == 'o' || c == '"';
}

// The line and its value after every key; the value stored by the entry is the check's.
struct line_state {
    std::string text;
    float value = 0.0f;

    void hold_to_the_rules() const {
        for (char c : text)
            if (!number_character(c)) std::abort();
        float again = 0.0f;
        if (!check_single_entry(text, again) || !entry_oracle::same_bits(again, value)) std::abort();
        if (!entry_oracle::value_matches(text, value)) std::abort();
        float ignored;
        if (check_single_entry(text + ' ', ignored)) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    line_state line;
    if (!check_single_entry(line.text, line.value)) std::abort();  // the empty answer
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        switch (data[i]) {
            case 13:
                line.hold_to_the_rules();
                line = line_state{};
                if (!check_single_entry(line.text, line.value)) std::abort();
                continue;
            case 8:
                if (!line.text.empty()) {
                    line.text.pop_back();
                    // Every shorter line was accepted on the way here.
                    if (!check_single_entry(line.text, line.value)) std::abort();
                }
                break;
            case 0: case 7: case 9: case 10: case 11: case 12: case 28: case 29: case 30: case 31:
                break;  // no character, the bell, Tab's blanks (refused, checked below), ignored codes
            default: {
                if (line.text.size() >= entry_limit) break;
                float candidate = 0.0f;
                if (check_single_entry(line.text + c, candidate)) {
                    line.text += c;
                    line.value = candidate;
                }
                break;
            }
        }
        line.hold_to_the_rules();
    }
    return 0;
}
