# The window at start: its title, the picture's 640x480 size at (0, 0), and the entry
# screen shown 1:1, pixel for pixel as the headless runner draws it.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_xvfb
start_program
[ "$(xdotool getwindowname "$WID")" = "$TITLE" ] || fail "title is \"$(xdotool getwindowname "$WID")\""
pass "window titled \"$TITLE\""

wait_until 15000 size_is 640x480 || fail "window is $(window_size), not 640x480"
[ "$(window_position)" = "0,0" ] || fail "window at $(window_position), not 0,0"
pass "640x480 window at 0,0"

reference "" "$WORK/entry.png"
wait_until 15000 shows "$WORK/entry.png" ||
    fail "the window differs from winding-page in $(differing_pixels "$WORK/now.png" "$WORK/entry.png") pixels"
[ "$(colour_count "$WORK/now.png")" = 2 ] || fail "a 1:1 picture has only black and white"
pass "entry screen equals the page pixel for pixel"
