# Pause holds the drawing; the next key resumes it and is not stored; the program still
# ends normally.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

KEYS='2\r250000\r1\r'
start_xvfb
start_program
reference "" "$WORK/entry.png"
reference "2" "$WORK/two.png"
reference "$KEYS" "$WORK/picture.png"
reference "${KEYS}x" "$WORK/end.png"
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
focus_window

# A lock key ends a pause like any other key and is not stored. The pause begins only
# after the entry, but the key that ends it is swallowed wherever the program waits.
# Caps Lock twice leaves the lock as it was; the second press is only a modifier.
xdotool key Pause
sleep 0.1
xdotool key Caps_Lock Caps_Lock
sleep 0.1
send_keys 2
wait_until 3000 shows "$WORK/two.png" || fail "Caps Lock did not end the pause: the entry lost the 2"
pass "Caps Lock ends a pause and is not stored"
send_keys '\r250000\r1\r'

wait_until 15000 drawing_under_way || fail "the drawing did not start"
xdotool key Pause

# Held: two screenshots half a second apart are the same, and the picture is unfinished.
held() {
    shot "$WORK/a.png" || return 1
    sleep 0.5
    shot "$WORK/b.png" || return 1
    same_picture "$WORK/a.png" "$WORK/b.png" && ! same_picture "$WORK/a.png" "$WORK/picture.png"
}
wait_until 5000 held || fail "Pause did not hold the drawing"
pass "Pause holds the drawing"

# The key that ends the pause is not stored: it would end the key wait after the picture.
xdotool key x
wait_until 60000 shows "$WORK/picture.png" || fail "the drawing did not resume to the finished picture"
sleep 0.3
shows "$WORK/picture.png" || fail "the key that ended the pause was stored"
pass "a key resumes the drawing and is not stored"

end_after_picture "$WORK/end.png" "the paused program ends normally"
