# An arithmetic fault is a critical error: the box "Division by zero" captioned
# "Critical Error"; after its OK the process ends with exit code 0, and so it does when
# the window is closed while the box is open.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# critical_box: the fault signal, then its box, viewable, while the program waits on it.
critical_box() {
    kill -FPE "$PROGRAM_PID"
    BOX=$(visible_window 'Critical Error')
    [ -n "$BOX" ] || fail "no box captioned \"Critical Error\""
    program_running || fail "the program ended before the box was answered"
}

start_xvfb
reference "" "$WORK/entry.png"

start_at_entry
critical_box
pass "a box captioned \"Critical Error\""
xdo windowfocus --sync "$BOX"
xdo key Return
expect_exit_0 10000 "Return on the critical-error box"

start_at_entry
send_keys '2\r1000000\r1\r'
wait_until 15000 drawing_under_way || fail "the drawing did not start"
critical_box
close_button
expect_exit_0 10000 "the close button while the critical box is open during a drawing"
