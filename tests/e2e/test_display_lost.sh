# When the X display goes away under it, the program says which display it lost in one
# line and ends with exit code 1, whatever it was doing: starting up, in an entry, while
# drawing, at the finished picture, paused, in full screen, with the critical box opening
# or open, with standard error a pipe that nobody reads any more. Never a signal, a hang,
# or a message of its own libraries instead. Ctrl+Break at the same moment gives either end,
# never a mixture of the two.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

reference "" "$WORK/entry.png"
reference '4\r24\r1\r' "$WORK/picture.png"

# kill_display SIGNAL: the server ends (TERM) or dies (KILL) under the program.
kill_display() {
    kill "-$1" "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

# said_one_line_of_loss DISPLAY [OR_NEVER]: standard error holds exactly one line, naming
# DISPLAY as lost, or with OR_NEVER (the display may have gone before the first connection)
# as not to be opened.
said_one_line_of_loss() {
    local said=(-e "winding-diagram: the connection to the X display \"$1\" was lost")
    [ $# -lt 2 ] || said+=(-e "winding-diagram: no X display could be opened at \"$1\"")
    [ "$(wc -l <"$WORK/program.err")" = 1 ] && grep -qxF "${said[@]}" "$WORK/program.err"
}

# lose_display SIGNAL DESCRIPTION
lose_display() {
    local display=$DISPLAY
    kill_display "$1"
    wait_program_end 10000
    [ "$EXIT_CODE" = 1 ] || fail "display lost $2: exit code $EXIT_CODE"
    said_one_line_of_loss "$display" ||
        fail "display lost $2: not the one line of the lost display"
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
find_window 'Critical Error'
lose_display KILL "with the critical box open"

# A display lost at any moment of the start-up: freeglut's and the GL library's first
# requests, the window's creation, the key connection. Steps of 5 ms over the first 80 ms
# (stretched for a slower build, whose start-up is slower too).
step=$((5 * TIME_SCALE))
for signal in KILL TERM; do
    for ((ms = 0; ms <= 80 * TIME_SCALE; ms += step)); do
        start_xvfb
        display=$DISPLAY
        "$PROGRAM" >"$WORK/program.out" 2>"$WORK/program.err" &
        PROGRAM_PID=$!
        sleep "$(seconds "$ms")"
        kill_display "$signal"
        wait_program_end 10000
        [ "$EXIT_CODE" = 1 ] && said_one_line_of_loss "$display" or_never ||
            fail "display lost (${signal}) $ms ms after the start: exit code $EXIT_CODE"
    done
done
pass "display lost 0 to $((80 * TIME_SCALE)) ms after the start, by KILL and TERM: exit code 1 and one line each time"

# And while the critical box opens on its own connection.
for ((ms = 0; ms <= 40 * TIME_SCALE; ms += step)); do
    start_xvfb
    start_at_entry
    display=$DISPLAY
    kill -FPE "$PROGRAM_PID"
    sleep "$(seconds "$ms")"
    kill_display KILL
    wait_program_end 10000
    [ "$EXIT_CODE" = 1 ] && said_one_line_of_loss "$display" ||
        fail "display lost $ms ms after the arithmetic fault: exit code $EXIT_CODE"
done
pass "display lost 0 to $((40 * TIME_SCALE)) ms after the arithmetic fault: exit code 1 and one line each time"

# Standard error a pipe whose reader has gone (a log viewer closed): the line cannot be said,
# and the process still ends with exit code 1, not by the signal of a broken pipe.
start_xvfb
mkfifo "$WORK/nobody_reads"
exec 4<>"$WORK/nobody_reads"  # a reader for a moment, so that the program can open it
"$PROGRAM" >"$WORK/program.out" 2>"$WORK/nobody_reads" 4<&- &
PROGRAM_PID=$!
exec 4<&-
find_window "$TITLE"
WID=$WINDOW
kill_display KILL
wait_program_end 10000
[ "$EXIT_CODE" = 1 ] || fail "display lost with standard error a broken pipe: exit code $EXIT_CODE"
pass "display lost with standard error a broken pipe: exit code 1"

# Ctrl+Break, and the display lost a moment later: whichever end comes first decides, exit
# code 0 with nothing said, or exit code 1 with the one line.
for ((ms = 0; ms <= 20; ms += 2)); do
    start_xvfb
    start_at_entry
    display=$DISPLAY
    xdo key ctrl+Pause
    sleep "$(seconds "$ms")"
    kill_display KILL
    wait_program_end 10000
    if [ "$EXIT_CODE" = 0 ]; then
        [ ! -s "$WORK/program.err" ] || fail "Ctrl+Break, display lost $ms ms later: exit code 0, yet it said something"
    else
        [ "$EXIT_CODE" = 1 ] && said_one_line_of_loss "$display" ||
            fail "Ctrl+Break, display lost $ms ms later: exit code $EXIT_CODE"
    fi
done
pass "Ctrl+Break with the display lost 0 to 20 ms later: one end each time"
