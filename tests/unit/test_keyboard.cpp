// The key buffer and the translation of key presses into PC BIOS codes, and the order in
// which a key press is handled (Break, Pause, the key that ends a pause, Alt+Enter,
// modifiers, everything else).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "screen/core/events.hpp"
#include "screen/core/keyboard.hpp"
#include "screen/headless/headless.hpp"

namespace {

// The key buffer and the pause, end and event flags are globals shared by every test, so SetUp
// resets them through fresh_screen_layer; without that, keys left by one test would turn up in the
// next test's drain.
class keyboard_test : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen_layer(); }

    // Everything waiting in the buffer, as (character, scan) pairs.
    static std::vector<std::pair<int, int>> drain() {
        // Pops until pop reports an empty ring, so the buffer is left empty; the bytes are widened
        // to int so the result compares directly with key_list literals such as {'A', 0x1E}.
        std::vector<std::pair<int, int>> keys;
        uint8_t c = 0, s = 0;
        while (key_buffer.pop(c, s)) keys.emplace_back(c, s);
        return keys;
    }
};

using key_list = std::vector<std::pair<int, int>>;

// A full ring holds fifteen keys: the sixteenth push returns false, the count stays at 15, and the
// keys already waiting are kept, so the newest key is the one lost.
TEST_F(keyboard_test, ring_keeps_fifteen_in_order_and_drops_the_sixteenth) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(key_buffer.push(static_cast<uint8_t>('a' + i), static_cast<uint8_t>(i)));
    EXPECT_EQ(key_buffer.waiting(), 15);
    EXPECT_FALSE(key_buffer.push('z', 0x2C));
    EXPECT_EQ(key_buffer.waiting(), 15);
    const key_list keys = drain();
    ASSERT_EQ(keys.size(), 15u);
    // Order is first in, first out: for i = 3 the fourth key out must be ('d', 3).
    for (int i = 0; i < 15; ++i) EXPECT_EQ(keys[i], std::make_pair('a' + i, i));
    EXPECT_EQ(key_buffer.waiting(), 0);
}

TEST_F(keyboard_test, ring_wraps_past_its_sixteenth_slot) {
    // Ten keys in, eight out, then twelve more: the tail passes the end of the slots.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(key_buffer.push(static_cast<uint8_t>(i), 1));
    uint8_t c = 0, s = 0;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(key_buffer.pop(c, s));
    for (int i = 10; i < 23; ++i) ASSERT_TRUE(key_buffer.push(static_cast<uint8_t>(i), 1));
    // Two keys (8 and 9) are left after the pops, and the loop pushed 13 more (10 to 22), so 2 +
    // 13 = 15 fills the ring again and the next push fails.
    EXPECT_EQ(key_buffer.waiting(), 15);
    EXPECT_FALSE(key_buffer.push(99, 1));
    const key_list keys = drain();
    ASSERT_EQ(keys.size(), 15u);
    // The first key out is 8, the oldest left after the eight pops, and the rest follow in push
    // order across the wrap.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(keys[i].first, 8 + i);
}

// One writer thread and the test thread as the single reader; each side yields and retries while
// the ring is full or empty, so the writer never gives up a key.
TEST_F(keyboard_test, ring_hands_keys_between_two_threads_without_loss_or_reordering) {
    constexpr int count = 5000;
    std::thread writer([] {
        for (int i = 0; i < count; ++i)
            while (!key_buffer.push(static_cast<uint8_t>(i & 0xFF), static_cast<uint8_t>((i >> 8) & 0xFF)))
                std::this_thread::yield();
    });
    // Key i is split into its low byte as the character and its next byte as the scan, so the
    // reader can rebuild i; with count 5000 every value fits below 0xFFFF.
    int expected = 0;
    while (expected < count) {
        uint8_t c = 0, s = 0;
        if (!key_buffer.pop(c, s)) {
            std::this_thread::yield();
            continue;
        }
        // Key 300 arrives as character 44 and scan 1, and 44 | (1 << 8) = 300; any loss or
        // reordering breaks the rising sequence.
        ASSERT_EQ(c | (s << 8), expected & 0xFFFF);
        ++expected;
    }
    // The writer is joined before the final check, so it has finished pushing and an empty ring
    // means every key was popped.
    writer.join();
    EXPECT_EQ(key_buffer.waiting(), 0);
}

// One row of the character table: what labels a failure, character is what the key types before
// Ctrl or Alt, and code and scan are checked only when stored is true.
struct character_case {
    const char* what;
    uint8_t character;
    uint32_t modifiers;
    bool stored;
    int code, scan;
};

// Patterns the table pins down: Ctrl with a letter gives its place in the alphabet whatever its
// case (c is 3, A is 1, z is 26), Alt with a letter gives character 0 with the unmodified scan,
// Shift+Tab gives 0, Alt+Space keeps its blank, and Alt wins over Ctrl when both are held.
TEST_F(keyboard_test, character_keys_give_bios_codes) {
    const character_case cases[] = {
        {"a", 'a', 0, true, 'a', 0x1E},
        {"Shift+A", 'A', mod_shift, true, 'A', 0x1E},
        {"z", 'z', 0, true, 'z', 0x2C},
        {"digit 0", '0', 0, true, '0', 0x0B},
        {"digit 4", '4', 0, true, '4', 0x05},
        {"minus", '-', 0, true, '-', 0x0C},
        {"point", '.', 0, true, '.', 0x34},
        {"Shift+1", '!', mod_shift, true, '!', 0x02},
        {"Shift+quote", '"', mod_shift, true, '"', 0x28},
        {"ampersand", '&', mod_shift, true, '&', 0x08},
        {"space", ' ', 0, true, ' ', 0x39},
        {"tilde", '~', mod_shift, true, '~', 0x29},
        {"Enter", 13, 0, true, 13, 0x1C},
        {"Backspace", 8, 0, true, 8, 0x0E},
        {"Tab", 9, 0, true, 9, 0x0F},
        {"Shift+Tab", 9, mod_shift, true, 0, 0x0F},
        {"Escape", 27, 0, true, 27, 0x01},
        // Each key comes with what it types before Ctrl or Alt; the BIOS codes of those
        // combinations are not what the window system's own characters would suggest.
        {"Ctrl+C", 'c', mod_ctrl, true, 3, 0x2E},
        {"Ctrl+Shift+A", 'A', mod_ctrl | mod_shift, true, 1, 0x1E},
        {"Ctrl+Z", 'z', mod_ctrl, true, 26, 0x2C},
        {"Ctrl+[", '[', mod_ctrl, true, 27, 0x1A},
        {"Ctrl+2", '2', mod_ctrl, true, 0, 0x03},
        {"Ctrl+6", '6', mod_ctrl, true, 30, 0x07},
        {"Ctrl+1 has no code", '1', mod_ctrl, false, 0, 0},
        {"Ctrl+. has no code", '.', mod_ctrl, false, 0, 0},
        {"Ctrl+Enter is a line feed", 13, mod_ctrl, true, 10, 0x1C},
        {"Ctrl+Backspace is character 127", 8, mod_ctrl, true, 127, 0x0E},
        {"Ctrl+Tab", 9, mod_ctrl, true, 0, 0x94},
        {"Ctrl+Esc", 27, mod_ctrl, true, 27, 0x01},
        {"Alt+A", 'a', mod_alt, true, 0, 0x1E},
        {"Alt+Shift+A", 'A', mod_alt | mod_shift, true, 0, 0x1E},
        {"Alt+1", '1', mod_alt, true, 0, 120},
        {"Alt+0", '0', mod_alt, true, 0, 129},
        {"Alt+=", '=', mod_alt, true, 0, 131},
        {"Alt+Ctrl+A: Alt first", 'a', mod_alt | mod_ctrl, true, 0, 0x1E},
        {"Alt+Backspace", 8, mod_alt, true, 0, 0x0E},
        {"Alt+Tab", 9, mod_alt, true, 0, 0xA5},
        {"Alt+Esc", 27, mod_alt, true, 0, 0x01},
        {"Alt+Space types the blank", ' ', mod_alt, true, ' ', 0x39},
        {"a character beyond ASCII", 0xE9, 0, true, 0xE9, 0},
        {"Ctrl with a character beyond ASCII", 0xE9, mod_ctrl, false, 0, 0},
        {"a control code that no key types", 1, 0, false, 0, 0},
        {"character 127 is no key of the typing block", 127, 0, false, 0, 0},
    };
    // For a key that is not stored, the result's character and scan are not compared.
    for (const auto& c : cases) {
        const bios_key k = translate_character_key(c.character, c.modifiers);
        EXPECT_EQ(k.stored, c.stored) << c.what;
        if (!c.stored) continue;
        EXPECT_EQ(k.character, c.code) << c.what;
        EXPECT_EQ(k.scan, c.scan) << c.what;
    }
}

// Covers the whole range from space (32) to tilde (126) without modifiers, including characters
// the table skips: each maps to itself with a non-zero scan.
TEST_F(keyboard_test, every_printable_character_has_a_scan_code) {
    for (int c = 32; c <= 126; ++c) {
        const bios_key k = translate_character_key(static_cast<uint8_t>(c), 0);
        EXPECT_TRUE(k.stored) << c;
        EXPECT_EQ(k.character, c);
        EXPECT_NE(k.scan, 0) << "character " << c;
    }
}

// Like character_case but with no character to give: every stored special key is expected to yield
// character 0.
struct special_case {
    const char* what;
    special_key key;
    uint32_t modifiers;
    bool stored;
    int scan;
};

// Modifiers move function keys and navigation keys to other extended codes (F1 is 59, Shift+F1 84,
// Ctrl+F1 94, Alt+F1 104), but Shift leaves a cursor key as it is (Shift+Up stays 72); modifier
// keys themselves, Caps Lock and unknown keys store nothing.
TEST_F(keyboard_test, keys_without_a_character_give_zero_and_their_extended_code) {
    const special_case cases[] = {
        {"F1", special_key::f1, 0, true, 59},
        {"F10", special_key::f10, 0, true, 68},
        {"F11", special_key::f11, 0, true, 133},
        {"F12", special_key::f12, 0, true, 134},
        {"Shift+F1", special_key::f1, mod_shift, true, 84},
        {"Ctrl+F1", special_key::f1, mod_ctrl, true, 94},
        {"Alt+F1", special_key::f1, mod_alt, true, 104},
        {"Alt+F10", special_key::f10, mod_alt, true, 113},
        {"Shift+F11", special_key::f11, mod_shift, true, 135},
        {"Ctrl+F11", special_key::f11, mod_ctrl, true, 137},
        {"Alt+F11", special_key::f11, mod_alt, true, 139},
        {"Alt+F12", special_key::f12, mod_alt, true, 140},
        {"Up", special_key::up, 0, true, 72},
        {"Down", special_key::down, 0, true, 80},
        {"Left", special_key::left, 0, true, 75},
        {"Right", special_key::right, 0, true, 77},
        {"Home", special_key::home, 0, true, 71},
        {"End", special_key::end, 0, true, 79},
        {"Page Up", special_key::page_up, 0, true, 73},
        {"Page Down", special_key::page_down, 0, true, 81},
        {"Insert", special_key::insert, 0, true, 82},
        {"Delete", special_key::del, 0, true, 83},
        {"Shift+Up", special_key::up, mod_shift, true, 72},
        {"Ctrl+Left", special_key::left, mod_ctrl, true, 115},
        {"Ctrl+Right", special_key::right, mod_ctrl, true, 116},
        {"Ctrl+End", special_key::end, mod_ctrl, true, 117},
        {"Ctrl+Page Down", special_key::page_down, mod_ctrl, true, 118},
        {"Ctrl+Home", special_key::home, mod_ctrl, true, 119},
        {"Ctrl+Page Up", special_key::page_up, mod_ctrl, true, 132},
        {"Ctrl+Up", special_key::up, mod_ctrl, true, 141},
        {"Ctrl+Down", special_key::down, mod_ctrl, true, 145},
        {"Ctrl+Insert", special_key::insert, mod_ctrl, true, 146},
        {"Ctrl+Delete", special_key::del, mod_ctrl, true, 147},
        {"Alt+Home", special_key::home, mod_alt, true, 151},
        {"Alt+Up", special_key::up, mod_alt, true, 152},
        {"Alt+Page Up", special_key::page_up, mod_alt, true, 153},
        {"Alt+Left", special_key::left, mod_alt, true, 155},
        {"Alt+Right", special_key::right, mod_alt, true, 157},
        {"Alt+End", special_key::end, mod_alt, true, 159},
        {"Alt+Down", special_key::down, mod_alt, true, 160},
        {"Alt+Page Down", special_key::page_down, mod_alt, true, 161},
        {"Alt+Insert", special_key::insert, mod_alt, true, 162},
        {"Alt+Delete", special_key::del, mod_alt, true, 163},
        {"Ctrl+Alt+Delete: Alt first", special_key::del, mod_alt | mod_ctrl, true, 163},
        {"Shift", special_key::shift, 0, false, 0},
        {"Ctrl", special_key::ctrl, mod_ctrl, false, 0},
        {"Caps Lock", special_key::caps_lock, 0, false, 0},
        {"unknown key", special_key::other, 0, false, 0},
    };
    for (const auto& c : cases) {
        const bios_key k = translate_special_key(c.key, c.modifiers);
        EXPECT_EQ(k.stored, c.stored) << c.what;
        if (!c.stored) continue;
        EXPECT_EQ(k.character, 0) << c.what;
        EXPECT_EQ(k.scan, c.scan) << c.what;
    }
}

// Keypad rows carry both the key and the character it types now, since the same key translates
// differently with and without Num Lock.
struct keypad_case {
    const char* what;
    special_key key;
    uint8_t character;  // what the key types now: 0 when Num Lock makes it a cursor key
    uint32_t modifiers;
    bool stored;
    int code, scan;
};

// translate_key learns of Num Lock only through the character: kp_7 with '7' gives the digit and
// scan 0x47, with 0 it gives Home's code 71. Ctrl ignores the character (Ctrl+7 gives 119 like
// Ctrl+Home), Alt with a digit stores nothing, and keypad Enter and slash carry scan 0xE0.
TEST_F(keyboard_test, keypad_keys_give_their_own_codes) {
    const keypad_case cases[] = {
        {"7 with Num Lock", special_key::kp_7, '7', 0, true, '7', 0x47},
        {"0 with Num Lock", special_key::kp_0, '0', 0, true, '0', 0x52},
        {"point with Num Lock", special_key::kp_point, '.', 0, true, '.', 0x53},
        {"7 without Num Lock is Home", special_key::kp_7, 0, 0, true, 0, 71},
        {"8 without Num Lock is Up", special_key::kp_8, 0, 0, true, 0, 72},
        {"point without Num Lock is Delete", special_key::kp_point, 0, 0, true, 0, 83},
        {"5 without Num Lock", special_key::kp_5, 0, 0, true, 0, 0x4C},
        {"Ctrl+7, Num Lock or not", special_key::kp_7, '7', mod_ctrl, true, 0, 119},
        {"Ctrl+8", special_key::kp_8, 0, mod_ctrl, true, 0, 141},
        {"Ctrl+5", special_key::kp_5, '5', mod_ctrl, true, 0, 0x8F},
        {"Alt+7 composes, stores nothing", special_key::kp_7, '7', mod_alt, false, 0, 0},
        {"Enter", special_key::kp_enter, 13, 0, true, 13, 0xE0},
        {"Ctrl+Enter", special_key::kp_enter, 13, mod_ctrl, true, 10, 0xE0},
        {"/", special_key::kp_slash, '/', 0, true, '/', 0xE0},
        {"Alt+/", special_key::kp_slash, '/', mod_alt, true, 0, 0xA4},
        {"*", special_key::kp_star, '*', 0, true, '*', 0x37},
        {"Ctrl+*", special_key::kp_star, '*', mod_ctrl, true, 0, 0x96},
        {"-", special_key::kp_minus, '-', 0, true, '-', 0x4A},
        {"Ctrl+-", special_key::kp_minus, '-', mod_ctrl, true, 0, 0x8E},
        {"+", special_key::kp_plus, '+', 0, true, '+', 0x4E},
        {"Alt++", special_key::kp_plus, '+', mod_alt, true, 0, 0x4E},
    };
    for (const auto& c : cases) {
        const bios_key k = translate_key(key_press{c.key, c.character, c.modifiers});
        EXPECT_EQ(k.stored, c.stored) << c.what;
        if (!c.stored) continue;
        EXPECT_EQ(k.character, c.code) << c.what;
        EXPECT_EQ(k.scan, c.scan) << c.what;
    }
}

// Goes through the press handlers that feed the buffer: Shift, Ctrl, Ctrl+1 and Num Lock add
// nothing, the three stored keys come out in press order, and Ctrl+C is stored as character 3
// rather than ending the program.
TEST_F(keyboard_test, presses_store_keys_but_not_modifiers_or_combinations_without_a_code) {
    key_pressed_special(special_key::shift, mod_shift);
    key_pressed_character('A', mod_shift);
    key_pressed_special(special_key::ctrl, mod_ctrl);
    key_pressed_character('1', mod_ctrl);
    key_pressed_character('c', mod_ctrl);
    key_pressed_special(special_key::num_lock, 0);
    key_pressed_special(special_key::up, 0);
    EXPECT_EQ(drain(), (key_list{{'A', 0x1E}, {3, 0x2E}, {0, 72}}));
    EXPECT_EQ(end_requested.load(), 0) << "Ctrl+C is an ordinary key";
}

TEST_F(keyboard_test, a_full_buffer_drops_further_presses) {
    // Twenty presses, 'a' to 't', into an empty buffer: only the first fifteen, 'a' to 'o',
    // remain, so later presses are dropped rather than overwriting earlier ones.
    for (int i = 0; i < 20; ++i) key_pressed_character(static_cast<uint8_t>('a' + i), 0);
    const key_list keys = drain();
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys.back().first, 'o');
}

TEST_F(keyboard_test, pause_holds_until_any_next_key_which_is_not_stored) {
    // Each next key covers a kind of press: a lone modifier, a character, a key with no character,
    // and Enter.
    struct next_key { const char* what; bool special; special_key key; uint8_t character; uint32_t modifiers; };
    const next_key cases[] = {
        {"Shift alone", true, special_key::shift, 0, mod_shift},
        {"a letter", false, special_key::other, 'x', 0},
        {"an arrow", true, special_key::left, 0, 0},
        {"Enter", false, special_key::other, 13, 0},
    };
    for (const auto& c : cases) {
        // Each case resets the layer so it begins unpaused with an empty buffer.
        fresh_screen_layer();
        key_pressed_special(special_key::pause, 0);
        EXPECT_EQ(pause_requested.load(), 1) << c.what;
        EXPECT_NE(event_pending.load(), 0) << c.what;
        // Whatever the next key is, even Shift alone, it clears the pause and is swallowed; the
        // press after that is translated and stored as usual.
        if (c.special)
            key_pressed_special(c.key, c.modifiers);
        else
            key_pressed_character(c.character, c.modifiers);
        EXPECT_EQ(pause_requested.load(), 0) << c.what;
        EXPECT_EQ(key_buffer.waiting(), 0) << c.what << " must not be stored";
        key_pressed_character('k', 0);
        EXPECT_EQ(drain(), (key_list{{'k', 0x25}})) << "the key after that is an ordinary key";
    }
}

TEST_F(keyboard_test, alt_enter_steps_the_presentation_and_stores_nothing) {
    // Both presses of main Enter and the keypad one each step the presentation, three steps in the
    // headless record, and none reaches the buffer.
    key_pressed_character(13, mod_alt);
    key_pressed_character(13, mod_alt);
    key_pressed(key_press{special_key::kp_enter, 13, mod_alt});
    EXPECT_EQ(headless_record().presentation_steps, 3);
    EXPECT_EQ(key_buffer.waiting(), 0);
}

TEST_F(keyboard_test, alt_enter_while_paused_only_ends_the_pause) {
    // While paused, Alt+Enter is taken as the key that ends the pause and nothing more, so the
    // pause check must come before the Alt+Enter check.
    key_pressed_special(special_key::pause, 0);
    key_pressed_character(13, mod_alt);
    EXPECT_EQ(pause_requested.load(), 0);
    EXPECT_EQ(headless_record().presentation_steps, 0);
}

TEST_F(keyboard_test, ctrl_break_requests_the_end_even_while_paused) {
    // Ctrl+Break sets end_requested and stores no key.
    key_pressed_special(special_key::brk, mod_ctrl);
    EXPECT_EQ(end_requested.load(), 1);
    EXPECT_EQ(key_buffer.waiting(), 0);

    // The second half pauses first: Break is checked before the key that ends a pause, so
    // Ctrl+Pause still requests the end.
    fresh_screen_layer();
    key_pressed_special(special_key::pause, 0);
    key_pressed_special(special_key::pause, mod_ctrl);  // Ctrl+Pause is Break
    EXPECT_EQ(end_requested.load(), 1);
    EXPECT_EQ(key_buffer.waiting(), 0);
}

}  // namespace
