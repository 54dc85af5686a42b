# An arithmetic fault is a critical error: the box "Division by zero" captioned
# "Critical Error". Every way out of it ends the process with exit code 0: its OK, its own
# close button, the window's close button and Ctrl+Break; in an entry, during a drawing and
# while the drawing is paused.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# critical_box: the fault signal, then its box, viewable, while the program waits on it.
critical_box() {
    kill -FPE "$PROGRAM_PID"
    BOX=$(visible_window 'Critical Error')
    [ -n "$BOX" ] || fail "no box captioned \"Critical Error\""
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
box_close_button() { "$CLOSE_TOOL" "$BOX" 2>>"$WORK/xdotool.err" || fail "x11-close failed on the box"; }
ctrl_break() {
    focus_window
    xdo key ctrl+Pause
}

start_xvfb
reference "" "$WORK/entry.png"

for phase in in_an_entry during_a_drawing while_paused; do
    for way in box_ok box_close_button close_button ctrl_break; do
        start_at_entry
        $phase
        critical_box
        $way
        expect_exit_0 10000 "$way with the critical box open ${phase//_/ }"
    done
done
