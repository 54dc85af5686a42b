#include "screen/core/keyboard.hpp"

#include "screen/core/events.hpp"
#include "screen/core/host.hpp"

key_ring key_buffer;

// The window thread is the only writer of the slots and the tail, the program thread the
// only reader of the slots and the only writer of the head. A slot is written before the
// release store of the tail publishes it, and read before the release store of the head
// hands it back.
bool key_ring::push(uint8_t character, uint8_t scan) {
    const uint32_t t = tail.load(std::memory_order_relaxed);
    const uint32_t next = (t + 1) % slots.size();
    if (next == head.load(std::memory_order_acquire)) return false;
    slots[t].store(static_cast<uint16_t>(character | (scan << 8)), std::memory_order_relaxed);
    tail.store(next, std::memory_order_release);
    return true;
}

bool key_ring::pop(uint8_t& character, uint8_t& scan) {
    const uint32_t h = head.load(std::memory_order_relaxed);
    if (h == tail.load(std::memory_order_acquire)) return false;
    const uint16_t v = slots[h].load(std::memory_order_relaxed);
    character = static_cast<uint8_t>(v & 0xFF);
    scan = static_cast<uint8_t>(v >> 8);
    head.store((h + 1) % slots.size(), std::memory_order_release);
    return true;
}

int key_ring::waiting() const {
    const uint32_t t = tail.load(std::memory_order_acquire);
    const uint32_t h = head.load(std::memory_order_acquire);
    return static_cast<int>((t + slots.size() - h) % slots.size());
}

// Only while no other thread touches the ring (start-up, tests).
void key_ring::clear() {
    for (auto& s : slots) s.store(0, std::memory_order_relaxed);
    head.store(0, std::memory_order_release);
    tail.store(0, std::memory_order_release);
}

namespace {

constexpr uint8_t scan_escape = 0x01;
constexpr uint8_t scan_backspace = 0x0E;
constexpr uint8_t scan_tab = 0x0F;
constexpr uint8_t scan_enter = 0x1C;
constexpr uint8_t scan_space = 0x39;

// The scan code of the US-layout key that types a printable ASCII character (32 to 126),
// shifted or not.
uint8_t ascii_scan(uint8_t c) {
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    switch (c) {
        case '1': case '!': return 0x02;
        case '2': case '@': return 0x03;
        case '3': case '#': return 0x04;
        case '4': case '$': return 0x05;
        case '5': case '%': return 0x06;
        case '6': case '^': return 0x07;
        case '7': case '&': return 0x08;
        case '8': case '*': return 0x09;
        case '9': case '(': return 0x0A;
        case '0': case ')': return 0x0B;
        case '-': case '_': return 0x0C;
        case '=': case '+': return 0x0D;
        case 'Q': return 0x10;
        case 'W': return 0x11;
        case 'E': return 0x12;
        case 'R': return 0x13;
        case 'T': return 0x14;
        case 'Y': return 0x15;
        case 'U': return 0x16;
        case 'I': return 0x17;
        case 'O': return 0x18;
        case 'P': return 0x19;
        case '[': case '{': return 0x1A;
        case ']': case '}': return 0x1B;
        case 'A': return 0x1E;
        case 'S': return 0x1F;
        case 'D': return 0x20;
        case 'F': return 0x21;
        case 'G': return 0x22;
        case 'H': return 0x23;
        case 'J': return 0x24;
        case 'K': return 0x25;
        case 'L': return 0x26;
        case ';': case ':': return 0x27;
        case '\'': case '"': return 0x28;
        case '`': case '~': return 0x29;
        case '\\': case '|': return 0x2B;
        case 'Z': return 0x2C;
        case 'X': return 0x2D;
        case 'C': return 0x2E;
        case 'V': return 0x2F;
        case 'B': return 0x30;
        case 'N': return 0x31;
        case 'M': return 0x32;
        case ',': case '<': return 0x33;
        case '.': case '>': return 0x34;
        case '/': case '?': return 0x35;
        case ' ': return scan_space;
        default: return 0;
    }
}

bool is_letter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bios_key code(uint8_t character, uint8_t scan) { return bios_key{true, character, scan}; }
constexpr bios_key no_code{};

// The four keys of the typing block whose character is a control code of their own.
bios_key named_key(uint8_t c, uint32_t modifiers) {
    const bool alt = modifiers & mod_alt, ctrl = modifiers & mod_ctrl, shift = modifiers & mod_shift;
    switch (c) {
        case 13: return alt ? code(0, scan_enter) : ctrl ? code(10, scan_enter) : code(13, scan_enter);
        case 8: return alt ? code(0, scan_backspace) : ctrl ? code(127, scan_backspace) : code(8, scan_backspace);
        case 9: return alt ? code(0, 0xA5) : ctrl ? code(0, 0x94) : shift ? code(0, scan_tab) : code(9, scan_tab);
        case 27: return alt ? code(0, scan_escape) : code(27, scan_escape);
        default: return no_code;
    }
}

// Alt with a key that types a character: character 0 and a code of the key. The digit
// row and - = have codes of their own (120 to 131); the other keys give their scan code.
bios_key alt_code(uint8_t c) {
    if (c == ' ') return code(' ', scan_space);  // Alt+Space types the blank
    const uint8_t scan = ascii_scan(c);
    if (scan >= 0x02 && scan <= 0x0D) return code(0, static_cast<uint8_t>(scan - 0x02 + 120));
    return scan ? code(0, scan) : no_code;
}

// Ctrl with a key that types a character: the control code where the keyboard has one.
bios_key ctrl_code(uint8_t c) {
    if (is_letter(c)) return code(static_cast<uint8_t>(c & 0x1F), ascii_scan(c));
    switch (c) {
        case '2': case '@': return code(0, 0x03);
        case '[': case '{': return code(27, 0x1A);
        case '\\': case '|': return code(28, 0x2B);
        case ']': case '}': return code(29, 0x1B);
        case '6': case '^': return code(30, 0x07);
        case '-': case '_': return code(31, 0x0C);
        case ' ': return code(' ', scan_space);
        default: return no_code;  // Ctrl+1 and the like have no code
    }
}

bios_key typing_key(uint8_t c, uint32_t modifiers) {
    if (c == 13 || c == 8 || c == 9 || c == 27) return named_key(c, modifiers);
    if (c < 32 || c == 127) return no_code;  // no key of the typing block types these
    if (c > 127) {
        // Beyond ASCII there is no key on the US layout; such characters come as with Alt
        // and the keypad, with scan code 0, and have no Ctrl or Alt combination.
        return (modifiers & (mod_alt | mod_ctrl)) ? no_code : code(c, 0);
    }
    if (modifiers & mod_alt) return alt_code(c);
    if (modifiers & mod_ctrl) return ctrl_code(c);
    return code(c, ascii_scan(c));
}

// Plain (also with Shift), Ctrl and Alt codes of the cursor block.
struct cursor_codes { special_key key; uint8_t plain, ctrl, alt; };
constexpr cursor_codes cursor_table[] = {
    {special_key::insert, 82, 146, 162},    {special_key::del, 83, 147, 163},
    {special_key::home, 71, 119, 151},      {special_key::end, 79, 117, 159},
    {special_key::page_up, 73, 132, 153},   {special_key::page_down, 81, 118, 161},
    {special_key::left, 75, 115, 155},      {special_key::right, 77, 116, 157},
    {special_key::up, 72, 141, 152},        {special_key::down, 80, 145, 160},
};

// The keypad's digit keys, from 0 to 9 and the point: their scan codes, the cursor key
// each doubles as (none for 5), and the Ctrl code of 5, which has no cursor key.
constexpr uint8_t keypad_scan[11] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x53};
constexpr special_key keypad_cursor[11] = {
    special_key::insert, special_key::end,  special_key::page_down, special_key::down,
    special_key::left,   special_key::none, special_key::right,     special_key::home,
    special_key::up,     special_key::page_up, special_key::del};
constexpr uint8_t keypad_5_plain = 0x4C, keypad_5_ctrl = 0x8F;

bios_key keypad_key(special_key key, uint8_t character, uint32_t modifiers) {
    const int level = (modifiers & mod_alt) ? 3 : (modifiers & mod_ctrl) ? 2 : 1;
    // The grey keys of the keypad: scan code and the codes of Ctrl and Alt. Enter and /
    // share the enhanced keyboard's scan code 0xE0.
    struct grey_codes { special_key key; uint8_t character, scan, ctrl, alt; };
    static constexpr grey_codes grey[] = {
        {special_key::kp_enter, 13, 0xE0, 0, 0xA6}, {special_key::kp_slash, '/', 0xE0, 0x95, 0xA4},
        {special_key::kp_star, '*', 0x37, 0x96, 0x37}, {special_key::kp_minus, '-', 0x4A, 0x8E, 0x4A},
        {special_key::kp_plus, '+', 0x4E, 0x90, 0x4E},
    };
    for (const auto& g : grey) {
        if (g.key != key) continue;
        if (level == 3) return code(0, g.alt);
        if (level == 2) return key == special_key::kp_enter ? code(10, g.scan) : code(0, g.ctrl);
        return code(g.character, g.scan);
    }
    const int i = key == special_key::kp_point ? 10 : static_cast<int>(key) - static_cast<int>(special_key::kp_0);
    // Alt with the keypad's digits composes a character code by its value, which only
    // the release of Alt would end; such presses store nothing.
    if (level == 3) return no_code;
    if (level == 2 || character == 0) {
        const bool ctrl = level == 2;
        if (keypad_cursor[i] == special_key::none) return code(0, ctrl ? keypad_5_ctrl : keypad_5_plain);
        for (const auto& e : cursor_table)
            if (e.key == keypad_cursor[i]) return code(0, ctrl ? e.ctrl : e.plain);
        return no_code;
    }
    return code(character, keypad_scan[i]);
}

bool is_keypad(special_key key) {
    return key >= special_key::kp_0 && key <= special_key::kp_plus;
}

bool is_modifier(special_key key) {
    switch (key) {
        case special_key::shift: case special_key::ctrl: case special_key::alt:
        case special_key::caps_lock: case special_key::num_lock: case special_key::scroll_lock:
            return true;
        default:
            return false;
    }
}

}  // namespace

bios_key translate_key(const key_press& k) {
    if (k.key == special_key::none) return typing_key(k.character, k.modifiers);
    if (is_keypad(k.key)) return keypad_key(k.key, k.character, k.modifiers);
    // The BIOS looks at Alt first, then Ctrl, then Shift.
    const uint32_t m = k.modifiers;
    const int level = (m & mod_alt) ? 3 : (m & mod_ctrl) ? 2 : (m & mod_shift) ? 1 : 0;
    const auto key = static_cast<int>(k.key);
    if (key >= static_cast<int>(special_key::f1) && key <= static_cast<int>(special_key::f10)) {
        static constexpr uint8_t first[4] = {59, 84, 94, 104};
        return code(0, static_cast<uint8_t>(first[level] + key - static_cast<int>(special_key::f1)));
    }
    if (k.key == special_key::f11 || k.key == special_key::f12) {
        static constexpr uint8_t f11[4] = {133, 135, 137, 139};
        return code(0, static_cast<uint8_t>(f11[level] + (k.key == special_key::f12 ? 1 : 0)));
    }
    for (const auto& e : cursor_table) {
        if (e.key != k.key) continue;
        return code(0, level == 3 ? e.alt : level == 2 ? e.ctrl : e.plain);
    }
    return no_code;  // modifiers, lock keys, Pause, Break and unknown keys are never stored
}

void key_pressed(const key_press& k) {
    if (is_break(k)) {
        end_requested.store(1);
        return;
    }
    if (k.key == special_key::pause) {
        pause_requested.store(1);
        event_pending.store(1);
        return;
    }
    if (pause_requested.load()) {
        pause_requested.store(0);
        return;
    }
    const bool enter = (k.key == special_key::none && k.character == 13) || k.key == special_key::kp_enter;
    if (enter && (k.modifiers & mod_alt)) {
        host().presentation_step();
        return;
    }
    if (is_modifier(k.key)) return;
    const bios_key b = translate_key(k);
    if (b.stored) key_buffer.push(b.character, b.scan);
}
