# Bad and extreme input in the real window: each bad entry runs to its screen and the
# program ends with exit code 0 after the keys a user would press; keys typed quickly or
# held down during a long drawing do not upset the end; the close button and Ctrl+Break end
# the program with exit code 0 in an entry, while drawing, at the key wait and at "Press any
# key to continue".
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

LONG='2\r1000000\r1\r'  # a drawing of a few seconds
SMALL='4\r24\r1\r'
# A fractional multiplex of 300 typed characters; only "0.12345678" stays in the entry.
FRACTION=0.
while [ ${#FRACTION} -lt 300 ]; do FRACTION+=123456789; done
FRACTION=${FRACTION:0:300}

start_xvfb
reference "" "$WORK/entry.png"
reference '0\r24\r1\r' "$WORK/zero_poles.png"
reference '4\r25\r1\r' "$WORK/odd_slots.png"
reference '4\r-3.4028236e38\r1\r' "$WORK/infinite_slots.png"
reference "4\\r24\\r${FRACTION}\\r" "$WORK/fraction.png"
reference "4\\r24\\r${FRACTION}\\rx" "$WORK/fraction_end.png"
reference "$SMALL" "$WORK/picture.png"
reference "${SMALL}x" "$WORK/end.png"
reference "${LONG}x" "$WORK/long_end.png"
references_ready

# A fresh program, its entry screen shown and the window focused.
start_at_entry() {
    start_program
    wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
    focus_window
}

# Types the keys and waits for the screen that winding-page draws for them.
type_to_screen() {
    send_keys "$1"
    wait_until "${3:-5000}" shows "$2" ||
        fail "after \"$1\" the window differs from $(basename "$2") in $(differing_pixels "$WORK/now.png" "$2") pixels"
}

for bad in 'zero_poles 0\r24\r1\r' 'odd_slots 4\r25\r1\r' 'infinite_slots 4\r-3.4028236e38\r1\r'; do
    name=${bad%% *}
    start_at_entry
    type_to_screen "${bad#* }" "$WORK/$name.png"
    xdotool key x
    expect_exit_0 3000 "$name: \"Wrong Data Entry!\", then one key"
done

# 300 characters in one go; the entry takes one key a pass, so some may be dropped on the
# way, which changes nothing here: every character after the eighth digit is refused.
start_at_entry
send_keys '4\r24\r'
xdotool type --delay 15 -- "$FRACTION"
sleep 1  # let the entry empty the key buffer before Enter
type_to_screen '\r' "$WORK/fraction.png"
end_after_picture "$WORK/fraction_end.png" "a multiplex of 300 typed characters, the picture and two keys"

# Still drawing: the top rows show neither the prompts nor the results line.
top_rows_blank() { shot "$WORK/top.png" && [ "$(convert "$WORK/top.png" -crop 640x64+0+0 -format %k info:)" = 1 ]; }

# Sixteen keys typed quickly while drawing: the key wait takes the first, the end message
# throws the rest away, and one more key ends the program.
start_at_entry
send_keys "$LONG"
wait_until 15000 drawing_under_way || fail "the drawing did not start"
xdotool type --delay 5 -- abcdefghijklmnop
top_rows_blank || fail "the drawing ended before the sixteen keys were typed"
wait_until 30000 shows "$WORK/long_end.png" || fail "no \"Press any key to continue\" after keys typed while drawing"
sleep 0.3
program_ended && fail "the keys typed while drawing ended the program"
xdotool key z
expect_exit_0 3000 "sixteen keys typed while drawing, then one key at the end message"

# Keys held down for a second while drawing (with whatever repeats the server makes).
start_at_entry
send_keys "$LONG"
wait_until 15000 drawing_under_way || fail "the drawing did not start"
xdotool keydown Shift_L keydown a
sleep 1
xdotool keyup a keyup Shift_L
top_rows_blank || fail "the drawing ended before the keys were released"
wait_until 30000 shows "$WORK/long_end.png" || fail "no \"Press any key to continue\" after keys held while drawing"
sleep 0.3
program_ended && fail "the keys held while drawing ended the program"
xdotool key z
expect_exit_0 3000 "keys held while drawing, then one key at the end message"

# The close button and Ctrl+Break at each phase.
close_button() { "$CLOSE_TOOL" "$WID" || fail "x11-close failed"; }
ctrl_break() { xdotool key ctrl+Pause; }
for how in close_button ctrl_break; do
    start_at_entry
    send_keys '4\r2'
    $how
    expect_exit_0 3000 "$how in an entry"

    start_at_entry
    send_keys "$LONG"
    wait_until 15000 drawing_under_way || fail "the drawing did not start"
    $how
    expect_exit_0 3000 "$how while drawing"

    start_at_entry
    type_to_screen "$SMALL" "$WORK/picture.png"
    $how
    expect_exit_0 3000 "$how at the key wait"

    start_at_entry
    type_to_screen "${SMALL}x" "$WORK/end.png"
    $how
    expect_exit_0 3000 "$how at \"Press any key to continue\""
done
