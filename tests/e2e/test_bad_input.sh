# Bad and extreme input in the real window: each bad entry runs to its screen and the
# program ends with exit code 0 after the keys a user would press; keys typed ahead or
# held down during a long drawing do not upset the end; the close button and Ctrl+Break end
# the program with exit code 0 in an entry, while drawing, at the key wait and at "Press any
# key to continue".
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

LONG='2\r1000000\r1'  # a drawing of seconds, without its last Enter
LONGER='2\r2000000\r1'  # twice as long
SMALL='4\r24\r1\r'
# A fractional multiplex of 300 typed characters; only "0.12345678" stays in the entry.
FRACTION=0.
while [ ${#FRACTION} -lt 300 ]; do FRACTION+=123456789; done
FRACTION=${FRACTION:0:300}
KEPT=${FRACTION:0:10}

start_xvfb
reference "" "$WORK/entry.png"
reference '0\r24\r1\r' "$WORK/zero_poles.png"
reference '4\r25\r1\r' "$WORK/odd_slots.png"
reference '4\r-3.4028236e38\r1\r' "$WORK/infinite_slots.png"
reference "4\\r24\\r${KEPT}" "$WORK/fraction_entry.png"
reference "4\\r24\\r${FRACTION}\\r" "$WORK/fraction.png"
reference "4\\r24\\r${FRACTION}\\rx" "$WORK/fraction_end.png"
reference "$SMALL" "$WORK/picture.png"
reference "${SMALL}x" "$WORK/end.png"
reference "${LONG}\\rx" "$WORK/long_end.png"
reference "${LONGER}\\rx" "$WORK/longer_end.png"
references_ready

# Types the keys and waits for the screen that winding-page draws for them.
type_to_screen() {
    send_keys "$1"
    wait_until "${3:-15000}" shows "$2" ||
        fail "after \"$1\" the window differs from $(basename "$2") in $(differing_pixels "$WORK/now.png" "$2") pixels"
}

for bad in 'zero_poles 0\r24\r1\r' 'odd_slots 4\r25\r1\r' 'infinite_slots 4\r-3.4028236e38\r1\r'; do
    name=${bad%% *}
    start_at_entry
    type_to_screen "${bad#* }" "$WORK/$name.png"
    xdo key x
    expect_exit_0 10000 "$name: \"Wrong Data Entry!\", then one key"
done

# 300 characters: the ten that stay, then 290 more at a typist's fast pace, all refused.
# The buffer holds 15 keys, so some of those may be dropped, which changes nothing. An
# Enter that finds the buffer full is dropped too: the entry still shows its ten
# characters then, and a second Enter is what a user would press.
start_at_entry
type_to_screen "4\\r24\\r${KEPT}" "$WORK/fraction_entry.png"
xdo type --delay 20 -- "${FRACTION:10}"
xdo key Return
if ! wait_until 10000 shows "$WORK/fraction.png"; then
    shows "$WORK/fraction_entry.png" || fail "after 300 characters and Enter the window shows neither the entry nor the picture"
    xdo key Return
    wait_until 10000 shows "$WORK/fraction.png" || fail "no picture after 300 characters and Enter"
fi
end_after_picture "$WORK/fraction_end.png" "a multiplex of 300 typed characters, the picture and two keys"

# Sixteen keys typed at once after the last Enter, then Pause: they all come before the key
# wait however fast the machine draws. The key wait takes the first, the end message throws
# the rest away, and only one more key ends the program.
start_at_entry
send_keys "$LONG"
xdo key --delay 1 Return a b c d e f g h i j k l m n o p Pause
wait_held
! same_picture "$WORK/still_b.png" "$WORK/long_end.png" || fail "the keys typed ahead had ended the drawing before Pause held it"
xdo key q  # ends the pause and is not stored
wait_for_drawing "$WORK/long_end.png" || fail "no \"Press any key to continue\" after keys typed ahead"
keeps 500 program_running || fail "the keys typed ahead ended the program"
xdo key z
expect_exit_0 10000 "sixteen keys typed ahead of a long drawing, then one key at the end message"

# A key held down for a second while drawing, long enough for the server's repeats, then
# Pause, which the program sees only after the last of them. The drawing must outlast the
# hold (two million slots take several seconds); still blank top rows once held show it
# did, and so that every key came before the key wait.
start_at_entry
send_keys "$LONGER"
xdo key Return keydown Shift_L keydown a
sleep 1  # how long the key is held
xdo keyup a keyup Shift_L key Pause
top_rows_blank() { shot "$WORK/top.png" && [ "$(convert "$WORK/top.png" -crop 640x64+0+0 -format %k info:)" = 1 ]; }
wait_held
top_rows_blank || fail "the drawing ended while the key was held: this machine needs a longer drawing for the test"
xdo key q
wait_for_drawing "$WORK/longer_end.png" || fail "no \"Press any key to continue\" after a key held while drawing"
keeps 500 program_running || fail "the key held while drawing ended the program"
xdo key z
expect_exit_0 10000 "a key held while drawing, then one key at the end message"

# The close button and Ctrl+Break at each phase.
ctrl_break() { xdo key ctrl+Pause; }
for how in close_button ctrl_break; do
    start_at_entry
    send_keys '4\r2'
    $how
    expect_exit_0 10000 "$how in an entry"

    start_at_entry
    send_keys "$LONG\\r"
    wait_until 15000 drawing_under_way || fail "the drawing did not start"
    $how
    expect_exit_0 10000 "$how while drawing"

    start_at_entry
    type_to_screen "$SMALL" "$WORK/picture.png"
    $how
    expect_exit_0 10000 "$how at the key wait"

    start_at_entry
    type_to_screen "${SMALL}x" "$WORK/end.png"
    $how
    expect_exit_0 10000 "$how at \"Press any key to continue\""
done
