# Wrong data ends at "Press any key to continue"; one more key ends the process with 0.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

KEYS='4\r25\r1\r'
start_xvfb
start_program
reference "" "$WORK/entry.png"
reference "$KEYS" "$WORK/end.png"
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
focus_window
send_keys "$KEYS"
wait_until 5000 shows "$WORK/end.png" ||
    fail "the end screen differs from winding-page in $(differing_pixels "$WORK/now.png" "$WORK/end.png") pixels"
pass "\"Wrong Data Entry!\" and \"Press any key to continue\" as winding-page draws them"

xdotool key x
wait_program_end 3000
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the last key"
pass "one key after the prompt: exit code 0"
