# The close button ends the process with exit code 0: in an entry, while drawing, and at
# "Press any key to continue".
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

close_and_expect_0() {
    "$CLOSE_TOOL" "$WID" || fail "x11-close failed"
    wait_program_end 3000
    [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the close button $1"
    pass "close button $1: exit code 0"
}

start_xvfb
reference "" "$WORK/entry.png"
reference '4\r25\r1\r' "$WORK/end.png"

start_program
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
close_and_expect_0 "in an entry"

start_program
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
focus_window
send_keys '2\r1000000\r1\r'
wait_until 15000 drawing_under_way || fail "the drawing did not start"
close_and_expect_0 "while drawing"

start_program
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
focus_window
send_keys '4\r25\r1\r'
wait_until 5000 shows "$WORK/end.png" || fail "no \"Press any key to continue\""
close_and_expect_0 "at \"Press any key to continue\""
