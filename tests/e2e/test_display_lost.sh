# When the X display goes away under it, the program says which display it lost and ends
# with exit code 1: in an entry, while drawing, at the finished picture, paused, in full
# screen and with the critical box open. Never a signal, never a hang.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

reference "" "$WORK/entry.png"
reference '4\r24\r1\r' "$WORK/picture.png"

# lose_display SIGNAL DESCRIPTION: the server ends (TERM) or dies (KILL) under the program.
lose_display() {
    local display=$DISPLAY
    kill "-$1" "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
    wait_program_end 10000
    [ "$EXIT_CODE" = 1 ] || fail "display lost $2: exit code $EXIT_CODE"
    grep -qxF "winding-diagram: the connection to the X display \"$display\" was lost" "$WORK/program.err" ||
        fail "display lost $2: no word of the lost display"
    pass "display lost $2: exit code 1 ($(head -n 1 "$WORK/program.err"))"
}

start_xvfb
start_at_entry
lose_display KILL "in an entry"

start_xvfb
start_at_entry
send_keys '2\r1000000\r1\r'
wait_until 15000 drawing_under_way || fail "the drawing did not start"
lose_display KILL "while drawing"

start_xvfb
start_at_entry
send_keys '4\r24\r1\r'
wait_until 15000 shows "$WORK/picture.png" || fail "the picture is not shown"
lose_display TERM "at the finished picture"

start_xvfb
start_at_entry
hold_after_enter '2\r1000000\r1'
lose_display KILL "while paused"

start_xvfb
start_at_entry
xdo key alt+Return
wait_until 15000 size_is "$SCREEN_SIZE" || fail "not full screen: the window is $(window_size)"
lose_display TERM "in full screen"

start_xvfb
start_at_entry
kill -FPE "$PROGRAM_PID"
[ -n "$(visible_window 'Critical Error')" ] || fail "no box captioned \"Critical Error\""
lose_display KILL "with the critical box open"
