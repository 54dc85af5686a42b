# The close button ends the process with exit code 0: in an entry, while drawing, and at
# "Press any key to continue".
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

close_and_expect_0() {
    close_button
    expect_exit_0 10000 "close button $1"
}

start_xvfb
reference "" "$WORK/entry.png"
reference '4\r25\r1\r' "$WORK/end.png"

start_at_entry
close_and_expect_0 "in an entry"

start_at_entry
send_keys '2\r1000000\r1\r'
wait_until 15000 drawing_under_way || fail "the drawing did not start"
close_and_expect_0 "while drawing"

start_at_entry
hold_after_enter '2\r1000000\r1'
close_and_expect_0 "while paused"

start_at_entry
send_keys '4\r25\r1\r'
wait_until 15000 shows "$WORK/end.png" || fail "no \"Press any key to continue\""
close_and_expect_0 "at \"Press any key to continue\""
