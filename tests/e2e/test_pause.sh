# Pause holds the drawing; the next key resumes it and is not stored; the program still
# ends normally.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

KEYS='2\r250000\r1'
start_xvfb
reference "" "$WORK/entry.png"
reference "2" "$WORK/two.png"
reference "$KEYS\\r" "$WORK/picture.png"
reference "${KEYS}\\rx" "$WORK/end.png"
start_at_entry

# A lock key ends a pause like any other key and is not stored. The pause begins only
# after the entry, but the key that ends it is swallowed wherever the program waits.
# Caps Lock twice leaves the lock as it was; the second press is only a modifier.
xdo key --delay 1 Pause Caps_Lock Caps_Lock 2
wait_until 15000 shows "$WORK/two.png" || fail "Caps Lock did not end the pause: the entry lost the 2"
pass "Caps Lock ends a pause and is not stored"

# Held at once after the last Enter, then let go for a moment and held again mid-drawing:
# the picture stands still, unfinished.
hold_after_enter '\r250000\r1' 2
hold_again
same_picture "$WORK/still_b.png" "$WORK/picture.png" && fail "the drawing was finished before Pause held it"
pass "Pause holds the drawing"

# The key that ends the pause is not stored: it would end the key wait after the picture,
# and the next key would then end the program instead of showing the end message.
xdo key x
wait_for_drawing "$WORK/picture.png" || fail "the drawing did not resume to the finished picture"
keeps 300 shows "$WORK/picture.png" || fail "the key that ended the pause was stored"
pass "a key resumes the drawing and is not stored"

end_after_picture "$WORK/end.png" "the paused program ends normally"
