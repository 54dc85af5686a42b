# Wrong data ends at "Press any key to continue"; one more key ends the process with 0.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

KEYS='4\r25\r1\r'
start_xvfb
reference "" "$WORK/entry.png"
reference "$KEYS" "$WORK/end.png"
start_at_entry
send_keys "$KEYS"
wait_until 15000 shows "$WORK/end.png" ||
    fail "the end screen differs from winding-page in $(differing_pixels "$WORK/now.png" "$WORK/end.png") pixels"
pass "\"Wrong Data Entry!\" and \"Press any key to continue\" as winding-page draws them"

xdo key x
expect_exit_0 10000 "one key after the prompt"
