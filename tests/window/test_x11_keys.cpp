// The X side of the keyboard: what a key press's keysym and modifier state become before
// the keyboard rules give it its code. The keysyms are those XLookupString gives, with
// Shift, Caps Lock and Num Lock already applied.
#include <gtest/gtest.h>
// After gtest: X.h defines macros (None, Bool) that its templates use as names.
#include <X11/X.h>
#include <X11/keysym.h>

#include "screen/glut/x11_keys.hpp"

namespace {

struct x_case {
    const char* what;
    unsigned long keysym;
    unsigned int state;
    int code, scan;  // the code stored; -1: nothing is stored
};

TEST(x11_keys, key_presses_get_the_codes_of_the_keys_pressed) {
    const x_case cases[] = {
        {"7", XK_7, 0, '7', 0x08},
        {"Shift+7", XK_ampersand, ShiftMask, '&', 0x08},
        {"A with Caps Lock", XK_A, LockMask, 'A', 0x1E},
        {"Ctrl+A", XK_a, ControlMask, 1, 0x1E},
        {"Alt+A", XK_a, Mod1Mask, 0, 0x1E},
        {"Enter", XK_Return, 0, 13, 0x1C},
        {"Ctrl+Enter", XK_Return, ControlMask, 10, 0x1C},
        {"Backspace", XK_BackSpace, 0, 8, 0x0E},
        {"Ctrl+Backspace", XK_BackSpace, ControlMask, 127, 0x0E},
        {"Tab", XK_Tab, 0, 9, 0x0F},
        {"Shift+Tab", XK_ISO_Left_Tab, ShiftMask, 0, 0x0F},
        {"Ctrl+Tab", XK_Tab, ControlMask, 0, 0x94},
        {"Escape", XK_Escape, 0, 27, 0x01},
        {"Delete", XK_Delete, 0, 0, 83},
        {"Ctrl+Delete", XK_Delete, ControlMask, 0, 147},
        {"Up", XK_Up, 0, 0, 72},
        {"Page Down", XK_Next, 0, 0, 81},
        {"F12", XK_F12, 0, 0, 134},
        {"Alt+F1", XK_F1, Mod1Mask, 0, 104},
        {"keypad 7 with Num Lock", XK_KP_7, Mod2Mask, '7', 0x47},
        {"keypad 7 without Num Lock", XK_KP_Home, 0, 0, 71},
        {"keypad point", XK_KP_Decimal, Mod2Mask, '.', 0x53},
        {"keypad 5 without Num Lock", XK_KP_Begin, 0, 0, 0x4C},
        {"keypad Enter", XK_KP_Enter, 0, 13, 0xE0},
        {"keypad minus", XK_KP_Subtract, 0, '-', 0x4A},
        {"e acute", XK_eacute, 0, 0xE9, 0},
        {"Ctrl+1", XK_1, ControlMask, -1, 0},
        {"Shift", XK_Shift_L, 0, -1, 0},
        {"Caps Lock", XK_Caps_Lock, 0, -1, 0},
        {"Scroll Lock", XK_Scroll_Lock, 0, -1, 0},
        {"Print Screen", XK_Print, 0, -1, 0},
        {"the Windows key", XK_Super_L, 0, -1, 0},
    };
    for (const auto& c : cases) {
        const bios_key k = translate_key(key_press_of(c.keysym, c.state));
        EXPECT_EQ(k.stored, c.code >= 0) << c.what;
        if (!k.stored || c.code < 0) continue;
        EXPECT_EQ(k.character, c.code) << c.what;
        EXPECT_EQ(k.scan, c.scan) << c.what;
    }
}

TEST(x11_keys, pause_break_and_the_modifiers_are_named) {
    EXPECT_EQ(key_press_of(XK_Pause, 0).key, special_key::pause);
    EXPECT_EQ(key_press_of(XK_Break, ControlMask).key, special_key::brk);
    EXPECT_EQ(key_press_of(XK_Break, ControlMask).modifiers, uint32_t{mod_ctrl});
    EXPECT_EQ(key_press_of(XK_Control_R, 0).key, special_key::ctrl);
    EXPECT_EQ(key_press_of(XK_Alt_L, 0).key, special_key::alt);
    EXPECT_EQ(key_press_of(XK_Num_Lock, 0).key, special_key::num_lock);
    EXPECT_EQ(key_press_of(XK_Return, Mod1Mask | ShiftMask).modifiers, uint32_t{mod_alt | mod_shift});
}

}  // namespace
