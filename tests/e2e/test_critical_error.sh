# An arithmetic fault is a critical error: the box "Division by zero" captioned
# "Critical Error"; after its OK the process ends with exit code 0.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_xvfb
reference "" "$WORK/entry.png"
start_program
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"

kill -FPE "$PROGRAM_PID"
BOX=$(timeout 5 xdotool search --sync --name '^Critical Error$' 2>/dev/null | head -n 1)
[ -n "$BOX" ] || fail "no box captioned \"Critical Error\""
program_ended && fail "the program ended before the box was answered"
pass "a box captioned \"Critical Error\""
xdotool windowfocus --sync "$BOX" || fail "cannot focus the box"
xdotool key Return
expect_exit_0 3000 "Return on the critical-error box"
