# An arithmetic fault is a critical error: the box "Division by zero" captioned
# "Critical Error". Every way out of it ends the process with exit code 0: its OK, its own
# close button, the window's close button and Ctrl+Break; in an entry, during a drawing and
# while the drawing is paused. The box takes the keyboard when it appears, so Ctrl+Break is
# pressed where the keyboard is: on the box, or on the window just as the box opens.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# critical_box: the fault signal, then its box, viewable, while the program waits on it.
critical_box() {
    kill -FPE "$PROGRAM_PID"
    find_window 'Critical Error'
    BOX=$WINDOW
    program_running || fail "the program ended before the box was answered"
}

# The phases the fault comes in.
in_an_entry() { :; }
during_a_drawing() {
    send_keys '2\r1000000\r1\r'
    wait_until 15000 drawing_under_way || fail "the drawing did not start"
}
while_paused() { hold_after_enter '2\r1000000\r1'; }

# The ways out of the box.
box_ok() {
    xdo windowfocus --sync "$BOX"
    xdo key Return
}
box_close_button() { close_button "$BOX"; }
# As a user presses them, without clicking anywhere first. Ctrl+Pause gives the Break key
# on the server's own keymap, and Pause with Ctrl held on others.
ctrl_break() { xdo key ctrl+Pause; }
break_key() { xdo key Break; }
pause_with_ctrl() {
    pause_keymap
    xdo key ctrl+Pause
}

start_xvfb
reference "" "$WORK/entry.png"

for phase in in_an_entry during_a_drawing while_paused; do
    for way in box_ok box_close_button close_button ctrl_break break_key pause_with_ctrl; do
        start_at_entry
        $phase
        critical_box
        $way
        expect_exit_0 10000 "$way with the critical box open ${phase//_/ }"
        server_keymap
    done
done

# Ctrl+Break pressed on the window at the moment the fault comes, the box about to take the
# keyboard or just having taken it: wherever the key lands, the program ends.
for ((ms = 0; ms <= 30; ms += 5)); do
    start_at_entry
    kill -FPE "$PROGRAM_PID"
    sleep "$(seconds "$ms")"
    xdo key ctrl+Pause
    wait_program_end 10000
    [ "$EXIT_CODE" = 0 ] || fail "Ctrl+Break $ms ms after the arithmetic fault: exit code $EXIT_CODE"
done
pass "Ctrl+Break 0 to 30 ms after the arithmetic fault: exit code 0 each time"
