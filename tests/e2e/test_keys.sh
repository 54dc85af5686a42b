# Every key comes in the order it was pressed, Pause and Break among them, with the code of
# the key that was pressed: a key pressed at once after Pause only ends the pause, Ctrl
# with Enter or Backspace is not Enter or Backspace, and the keypad types.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_xvfb
reference "" "$WORK/entry.png"
reference "888889" "$WORK/eights.png"
reference '1\r1\r1\r' "$WORK/end.png"
start_at_entry

# The 7 right after each Pause ends the pause and goes nowhere; the 8 is typed.
for round in 1 2 3 4 5; do xdo key --delay 1 Pause 7 8; done
# Ctrl+Backspace is character 127, which the entry refuses; Ctrl+Enter is a line feed,
# which it ignores. The 9 behind them shows when they have been taken.
xdo key --delay 1 ctrl+BackSpace ctrl+Return 9
wait_until 15000 shows "$WORK/eights.png" ||
    fail "the entry differs from \"888889\" in $(differing_pixels "$WORK/now.png" "$WORK/eights.png") pixels"
pass "Pause then 7 8 five times, Ctrl+Backspace, Ctrl+Enter, 9: the entry shows 888889"

# The keypad's digits and its Enter are keys of their own that type like the others.
xdo key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace KP_1 KP_Enter KP_1 Return 1 Return
wait_until 15000 shows "$WORK/end.png" || fail "keypad 1 and keypad Enter did not give the wrong-data screen"
pass "keypad digits and keypad Enter type into the entries"

# At "Press any key to continue" the key after Pause only ends the pause.
xdo key --delay 1 Pause a
keeps 500 program_running || fail "the key that ended the pause ended the program"
shows "$WORK/end.png" || fail "the end screen changed"
pass "Pause, then a key at once: the program still waits"
xdo key b
expect_exit_0 10000 "the next key ends the program"
