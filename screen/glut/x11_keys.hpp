#pragma once
// The X key symbols of a key press, turned into the screen core's key press. Pure: it
// needs the keysym and the modifier state of the event, no display.
#include <cstdint>

#include "screen/core/keyboard.hpp"

// `keysym` as XLookupString gives it for the event (Shift, Caps Lock and Num Lock
// applied; Ctrl and Alt not), `state` the event's modifier mask.
key_press key_press_of(unsigned long keysym, unsigned int state);
