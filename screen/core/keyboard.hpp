#pragma once
// The key buffer and the translation of key presses into PC BIOS character and scan codes.
#include <array>
#include <atomic>
#include <cstdint>

// 16 slots of (character code, scan code); at most 15 keys wait. One writer (the window
// thread) moves the tail, one reader (the program thread) moves the head.
struct key_ring {
    std::array<std::atomic<uint16_t>, 16> slots{};
    std::atomic<uint32_t> head{0};
    std::atomic<uint32_t> tail{0};
    bool push(uint8_t character, uint8_t scan);  // false when full (the key is dropped)
    bool pop(uint8_t& character, uint8_t& scan);
    int waiting() const;
    void clear();
};
extern key_ring key_buffer;

enum modifier_bits : uint32_t { mod_shift = 1, mod_ctrl = 2, mod_alt = 4 };

// Keys that are not simply the character they type, as the window system names them.
enum class special_key {
    none,                                    // a key of the typing block: see key_press::character
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    insert, del, home, end, page_up, page_down, left, right, up, down,
    // The numeric keypad: with Num Lock its digits and point type, without it they are
    // the cursor keys printed on them (the key itself is named by its digit).
    kp_0, kp_1, kp_2, kp_3, kp_4, kp_5, kp_6, kp_7, kp_8, kp_9, kp_point,
    kp_enter, kp_slash, kp_star, kp_minus, kp_plus,
    pause, brk,                              // Pause, and Ctrl+Pause / Ctrl+Break
    shift, ctrl, alt, caps_lock, num_lock, scroll_lock,  // modifiers and lock keys
    other                                    // a key the keyboard convention has no code for
};

// One key press, as the window system reports it.
struct key_press {
    special_key key = special_key::none;
    // What the key types with Shift and the locks applied, but never Ctrl or Alt:
    // 13 for Enter, 8 Backspace, 9 Tab, 27 Esc. For a keypad key the character it types
    // now (its digit, or 0 when Num Lock makes it a cursor key).
    uint8_t character = 0;
    uint32_t modifiers = 0;
};

struct bios_key {
    bool stored = false;   // false: the combination has no code and is not stored
    uint8_t character = 0;
    uint8_t scan = 0;
};
bios_key translate_key(const key_press& k);
inline bios_key translate_character_key(uint8_t character, uint32_t modifiers) {
    return translate_key(key_press{special_key::none, character, modifiers});
}
inline bios_key translate_special_key(special_key key, uint32_t modifiers) {
    return translate_key(key_press{key, 0, modifiers});
}

// Ctrl+Break: the Break key, or Pause with Ctrl, which is Break on the PC keyboard.
inline bool is_break(const key_press& k) {
    return k.key == special_key::brk || (k.key == special_key::pause && (k.modifiers & mod_ctrl));
}

// The handling of one key press on the window thread, in the order of the rules:
// Ctrl+Break, Pause, the key that ends a pause, Alt+Enter, modifiers, everything else.
void key_pressed(const key_press& k);
inline void key_pressed_character(uint8_t character, uint32_t modifiers) {
    key_pressed(key_press{special_key::none, character, modifiers});
}
inline void key_pressed_special(special_key key, uint32_t modifiers) {
    key_pressed(key_press{key, 0, modifiers});
}
