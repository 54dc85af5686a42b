# Ctrl+Break ends the process with exit code 0, in an entry and during the drawing.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_xvfb
reference "" "$WORK/entry.png"

start_program
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
focus_window
xdotool key ctrl+Pause
wait_program_end 3000
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Ctrl+Break in the entry"
pass "Ctrl+Break in an entry: exit code 0"

start_program
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
focus_window
send_keys '2\r1000000\r1\r'
wait_until 15000 drawing_under_way || fail "the drawing did not start"
xdotool key ctrl+Pause
wait_program_end 3000
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Ctrl+Break in the drawing"
pass "Ctrl+Break while drawing: exit code 0"
