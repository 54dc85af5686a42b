/*
 * Turns an X keysym and an event's modifier mask into the screen core's key press. Printable
 * Latin-1 keysyms become typed characters. Function, cursor, keypad, lock and modifier keys become
 * named special keys, and keypad keys that type also carry their character. Shift, Ctrl and Alt
 * from the mask are then added as modifier bits. Every keysym maps to something, and anything
 * unknown becomes special_key::other.
 */
#include "screen/glut/x11_keys.hpp"

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// A typed key carries only its character; a named one carries its special key and, for keypad keys
// that type, the character as well.
key_press typing(uint8_t character) { return key_press{special_key::none, character, 0}; }
key_press named(special_key key, uint8_t character = 0) { return key_press{key, character, 0}; }

key_press key_of(unsigned long sym) {
    if (sym >= 0x20 && sym <= 0x7E) return typing(static_cast<uint8_t>(sym));  // Latin-1 keysyms are their codes
    // The upper Latin-1 range is typed as its code too; keysyms 0x7F to 0x9F are not, and fall
    // through to the named cases.
    if (sym >= 0xA0 && sym <= 0xFF) return typing(static_cast<uint8_t>(sym));
    if (sym >= XK_F1 && sym <= XK_F12)
        return named(static_cast<special_key>(static_cast<int>(special_key::f1) + static_cast<int>(sym - XK_F1)));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return named(static_cast<special_key>(static_cast<int>(special_key::kp_0) + static_cast<int>(sym - XK_KP_0)),
                     static_cast<uint8_t>('0' + (sym - XK_KP_0)));
    switch (sym) {
    // Enter, Backspace, Tab (Shift+Tab's ISO_Left_Tab too) and Escape are typed as their control
    // codes 13, 8, 9 and 27.
    case XK_Return: return typing(13);
    case XK_BackSpace: return typing(8);
    case XK_Tab: case XK_ISO_Left_Tab: return typing(9);
    case XK_Escape: return typing(27);

    case XK_Insert: return named(special_key::insert);
    case XK_Delete: return named(special_key::del);
    case XK_Home: return named(special_key::home);
    case XK_End: return named(special_key::end);
    case XK_Prior: return named(special_key::page_up);
    case XK_Next: return named(special_key::page_down);
    case XK_Left: return named(special_key::left);
    case XK_Right: return named(special_key::right);
    case XK_Up: return named(special_key::up);
    case XK_Down: return named(special_key::down);

    // Without Num Lock (or with Shift over it) the keypad's digit keys are cursor keys.
    case XK_KP_Insert: return named(special_key::kp_0);
    case XK_KP_End: return named(special_key::kp_1);
    case XK_KP_Down: return named(special_key::kp_2);
    case XK_KP_Next: return named(special_key::kp_3);
    case XK_KP_Left: return named(special_key::kp_4);
    case XK_KP_Begin: return named(special_key::kp_5);
    case XK_KP_Right: return named(special_key::kp_6);
    case XK_KP_Home: return named(special_key::kp_7);
    case XK_KP_Up: return named(special_key::kp_8);
    case XK_KP_Prior: return named(special_key::kp_9);
    // Keypad Delete is the point key without a character; Decimal and Separator type '.' and ','
    // on the same key.
    case XK_KP_Delete: return named(special_key::kp_point);
    case XK_KP_Decimal: return named(special_key::kp_point, '.');
    case XK_KP_Separator: return named(special_key::kp_point, ',');
    case XK_KP_Enter: return named(special_key::kp_enter, 13);
    case XK_KP_Divide: return named(special_key::kp_slash, '/');
    case XK_KP_Multiply: return named(special_key::kp_star, '*');
    case XK_KP_Subtract: return named(special_key::kp_minus, '-');
    case XK_KP_Add: return named(special_key::kp_plus, '+');

    case XK_Pause: return named(special_key::pause);
    case XK_Break: return named(special_key::brk);

    case XK_Shift_L: case XK_Shift_R: return named(special_key::shift);
    case XK_Control_L: case XK_Control_R: return named(special_key::ctrl);
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return named(special_key::alt);
    case XK_Caps_Lock: case XK_Shift_Lock: return named(special_key::caps_lock);
    case XK_Num_Lock: return named(special_key::num_lock);
    case XK_Scroll_Lock: return named(special_key::scroll_lock);
    default: return named(special_key::other);
    }
}

}  // namespace

key_press key_press_of(unsigned long keysym, unsigned int state) {
    key_press k = key_of(keysym);
    if (state & ShiftMask) k.modifiers |= mod_shift;
    if (state & ControlMask) k.modifiers |= mod_ctrl;
    // Mod1 is taken as Alt. Shift is already applied to the keysym, so its bit only records that
    // Shift was down.
    if (state & Mod1Mask) k.modifiers |= mod_alt;
    return k;
}
