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

// Keys without a character of their own, as the window system names them.
enum class special_key {
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    insert, del, home, end, page_up, page_down, left, right, up, down,
    pause, brk,                              // Pause, and Ctrl+Pause / Ctrl+Break
    shift, ctrl, alt, caps_lock, num_lock, scroll_lock,  // modifiers and lock keys
    other
};

struct bios_key {
    bool stored = false;   // false: the combination has no code and is not stored
    uint8_t character = 0;
    uint8_t scan = 0;
};
// A key with a character: the character as the window system delivers it for the
// modifiers held (Ctrl+letter already a control code), and the modifiers.
bios_key translate_character_key(uint8_t character, uint32_t modifiers);
bios_key translate_special_key(special_key key, uint32_t modifiers);

// The handling of one key press on the window thread, in the order of the rules:
// Ctrl+Break, Pause, the key that ends a pause, Alt+Enter, modifiers, everything else.
void key_pressed_character(uint8_t character, uint32_t modifiers);
void key_pressed_special(special_key key, uint32_t modifiers);
