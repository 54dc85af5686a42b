// Random key sequences through the real entry path: no crash; the stored value is the
// nearest single of the text the line shows; the line never keeps a refused key.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "entry_oracle.hpp"
#include "screen/core/entry.hpp"
#include "screen/core/events.hpp"
#include "screen/core/host.hpp"
#include "screen/core/keyboard.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"
#include "screen/headless/headless.hpp"

namespace {

struct key { uint8_t character, scan; };

// Types the keys as room allows; the entry never waits for a key that is not given,
// because every sequence ends with Enter.
class typing_host final : public screen_host {
public:
    std::vector<key> keys;
    size_t next = 0;
    box_answer message_box(const std::string&, const std::string&, box_buttons) override { return box_answer::ok; }
    void sleep_ms(int) override {}
    void before_poll() override {
        while (next < keys.size() && key_buffer.push(keys[next].character, keys[next].scan)) ++next;
    }
    [[noreturn]] void park_program_thread() override { std::abort(); }
    [[noreturn]] void end_process(int) override { std::abort(); }
};
typing_host typist;

struct page_picture {
    std::vector<uint8_t> pixels;
    int row, column, held;
};

page_picture picture() {
    const image_record& p = page();
    return {std::vector<uint8_t>(p.pixels, p.pixels + 640 * 480), p.text_row, p.text_column, p.held_line_end};
}

void prompt_at(int row, int column) {
    fresh_screen_layer();
    set_host(&typist);
    set_screen_mode(12, 0, 0, 0, 0, 1);
    locate_text_cursor(row, column, 0, 0, 0, 3);
    print_string(string_from_literal("Multiplex: m=", 13), 0);
    release_temp_strings(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 400) return 0;
    static const int rows[] = {4, 4, 4, 29};
    static const int columns[] = {12, 33, 56, 69};
    const int where = data[0] & 3;

    typist.keys.clear();
    typist.next = 0;
    std::string accepted;  // what the line must show: the model of the entry's rules
    for (size_t i = 1; i < size; ++i) {
        const uint8_t c = data[i];
        if (c == 13) break;
        if (c == 0) {
            typist.keys.push_back({0, 72});  // a key without a character: dropped
            continue;
        }
        typist.keys.push_back({c, 0});
        if (c == 8) {
            if (!accepted.empty()) accepted.pop_back();
        } else if (c == 7 || c == 9 || c == 10 || c == 11 || c == 12 || (c >= 28 && c <= 31)) {
            // a pause, Tab's refused blanks, or an ignored code
        } else if (accepted.size() < 255) {
            float ignored;
            if (check_single_entry(accepted + static_cast<char>(c), ignored)) accepted += static_cast<char>(c);
        }
    }
    typist.keys.push_back({13, 28});

    prompt_at(rows[where], columns[where]);
    float value = -1.0f;
    input_types[1] = single_type_word;
    input_targets[1] = &value;
    input_values(1, 1);
    const page_picture shown = picture();

    float model_value = 0.0f;
    if (!check_single_entry(accepted, model_value)) std::abort();
    if (!entry_oracle::same_bits(value, model_value)) std::abort();
    if (!entry_oracle::value_matches(accepted, value)) std::abort();

    // The same prompt with the accepted text printed and a line end: the page must match.
    prompt_at(rows[where], columns[where]);
    for (char ch : accepted) print_string(temp_string_copy(&ch, 1), 0);
    print_string(empty_text(), 1);
    release_temp_strings(0, 0);
    const page_picture expected = picture();
    if (shown.pixels != expected.pixels || shown.row != expected.row || shown.column != expected.column ||
        shown.held != expected.held)
        std::abort();
    return 0;
}
