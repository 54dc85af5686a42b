# Without a display the program ends with exit code 1 and shows nothing.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for display in ":99999" ""; do
    if [ -n "$display" ]; then export DISPLAY=$display; else unset DISPLAY; fi
    "$PROGRAM" >"$WORK/program.out" 2>"$WORK/program.err" &
    PROGRAM_PID=$!
    wait_program_end 5000
    [ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE with DISPLAY=${display:-(unset)}"
    [ -s "$WORK/program.err" ] || fail "no message with DISPLAY=${display:-(unset)}"
    pass "DISPLAY=${display:-(unset)}: exit code 1 ($(head -n 1 "$WORK/program.err"))"
done
