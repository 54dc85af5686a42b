# Without a display, or without OpenGL on it, the program ends with exit code 1 and
# shows nothing.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for display in ":99999" ""; do
    if [ -n "$display" ]; then export DISPLAY=$display; else unset DISPLAY; fi
    "$PROGRAM" >"$WORK/program.out" 2>"$WORK/program.err" &
    PROGRAM_PID=$!
    wait_program_end 5000
    [ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE with DISPLAY=${display:-(unset)}"
    if [ -n "$display" ]; then want="no X display could be opened at \"$display\""
    else want="no X display could be opened: DISPLAY is not set"; fi
    grep -qF "$want" "$WORK/program.err" || fail "DISPLAY=${display:-(unset)}: said \"$(cat "$WORK/program.err")\""
    pass "DISPLAY=${display:-(unset)}: exit code 1 ($(head -n 1 "$WORK/program.err"))"
done

# A display without the GLX extension cannot give the window's display mode.
start_xvfb -extension GLX
"$PROGRAM" >"$WORK/program.out" 2>"$WORK/program.err" &
PROGRAM_PID=$!
wait_program_end 5000
[ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE on a display without GLX"
[ -z "$(xdotool search --name "$TITLE" 2>/dev/null)" ] || fail "a window was shown"
pass "display without GLX: exit code 1, no window ($(head -n 1 "$WORK/program.err"))"
