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

// Alt with a key that has a character: the BIOS gives character 0 and a code of the key.
// The digit row and - = have codes of their own (120 to 131); the other keys give their scan code.
bios_key alt_code(uint8_t c) {
    switch (c) {
        case ' ': return code(' ', scan_space);  // Alt+Space types the blank
        case 8: return code(0, scan_backspace);
        case 9: return code(0, 0xA5);
        case 13: return code(0, scan_enter);
        case 27: return code(0, scan_escape);
        default: break;
    }
    if (c >= 1 && c <= 26) c = static_cast<uint8_t>('a' + c - 1);  // Ctrl+Alt+letter: Alt wins
    if (c < 32 || c > 126) return no_code;
    const uint8_t scan = ascii_scan(c);
    if (scan >= 0x02 && scan <= 0x0D) return code(0, static_cast<uint8_t>(scan - 0x02 + 120));
    return scan ? code(0, scan) : no_code;
}

// Ctrl with a key that has a character. The window system may deliver the control code
// itself (Ctrl+A as 1) or the plain character; both give the same BIOS code.
bios_key ctrl_code(uint8_t c) {
    if (c >= 1 && c <= 26) return code(c, ascii_scan(static_cast<uint8_t>('a' + c - 1)));
    if (is_letter(c)) return code(static_cast<uint8_t>(c & 0x1F), ascii_scan(c));
    switch (c) {
        case 0: case '2': case '@': return code(0, 0x03);
        case 27: case '[': case '{': return code(27, 0x1A);
        case 28: case '\\': case '|': return code(28, 0x2B);
        case 29: case ']': case '}': return code(29, 0x1B);
        case 30: case '6': case '^': return code(30, 0x07);
        case 31: case '-': case '_': return code(31, 0x0C);
        case ' ': return code(' ', scan_space);
        default: return no_code;  // Ctrl+1 and the like have no code
    }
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

bios_key translate_character_key(uint8_t character, uint32_t modifiers) {
    const uint8_t c = character;
    // Character 127 is the Delete key, whatever the modifiers: the window system gives it
    // for Delete, Ctrl+Delete and Alt+Delete alike, and Backspace comes as 8.
    if (c == 127) return translate_special_key(special_key::del, modifiers);
    if (modifiers & mod_alt) return alt_code(c);
    if (modifiers & mod_ctrl) return ctrl_code(c);
    // Control codes that arrive without Ctrl held are still the keys that make them.
    switch (c) {
        case 8: return code(8, scan_backspace);
        case 9: return (modifiers & mod_shift) ? code(0, scan_tab) : code(9, scan_tab);
        case 13: return code(13, scan_enter);
        case 27: return code(27, scan_escape);
        default: break;
    }
    if (c < 32) return ctrl_code(c);
    if (c <= 126) return code(c, ascii_scan(c));
    // Characters beyond ASCII have no key on the US layout; they come as with Alt and the
    // keypad, with scan code 0.
    return code(c, 0);
}

bios_key translate_special_key(special_key key, uint32_t modifiers) {
    // The BIOS looks at Alt first, then Ctrl, then Shift.
    const int level = (modifiers & mod_alt) ? 3 : (modifiers & mod_ctrl) ? 2 : (modifiers & mod_shift) ? 1 : 0;
    const auto k = static_cast<int>(key);
    if (k >= static_cast<int>(special_key::f1) && k <= static_cast<int>(special_key::f10)) {
        static constexpr uint8_t first[4] = {59, 84, 94, 104};
        return code(0, static_cast<uint8_t>(first[level] + k - static_cast<int>(special_key::f1)));
    }
    if (key == special_key::f11 || key == special_key::f12) {
        static constexpr uint8_t f11[4] = {133, 135, 137, 139};
        return code(0, static_cast<uint8_t>(f11[level] + (key == special_key::f12 ? 1 : 0)));
    }
    // Plain (also with Shift), Ctrl and Alt codes of the cursor block.
    struct cursor_codes { special_key key; uint8_t plain, ctrl, alt; };
    static constexpr cursor_codes table[] = {
        {special_key::insert, 82, 146, 162},    {special_key::del, 83, 147, 163},
        {special_key::home, 71, 119, 151},      {special_key::end, 79, 117, 159},
        {special_key::page_up, 73, 132, 153},   {special_key::page_down, 81, 118, 161},
        {special_key::left, 75, 115, 155},      {special_key::right, 77, 116, 157},
        {special_key::up, 72, 141, 152},        {special_key::down, 80, 145, 160},
    };
    for (const auto& e : table) {
        if (e.key != key) continue;
        return code(0, level == 3 ? e.alt : level == 2 ? e.ctrl : e.plain);
    }
    return no_code;  // modifiers, lock keys, Pause, Break and unknown keys are never stored
}

void key_pressed_character(uint8_t character, uint32_t modifiers) {
    if (pause_requested.load()) {
        pause_requested.store(0);
        return;
    }
    if (character == 13 && (modifiers & mod_alt)) {
        host().presentation_step();
        return;
    }
    const bios_key k = translate_character_key(character, modifiers);
    if (k.stored) key_buffer.push(k.character, k.scan);
}

void key_pressed_special(special_key key, uint32_t modifiers) {
    // Ctrl+Pause is Break on the PC keyboard.
    if (key == special_key::brk || (key == special_key::pause && (modifiers & mod_ctrl))) {
        end_requested.store(1);
        return;
    }
    if (key == special_key::pause) {
        pause_requested.store(1);
        event_pending.store(1);
        return;
    }
    if (pause_requested.load()) {
        pause_requested.store(0);
        return;
    }
    if (is_modifier(key)) return;
    const bios_key k = translate_special_key(key, modifiers);
    if (k.stored) key_buffer.push(k.character, k.scan);
}
