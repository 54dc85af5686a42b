# The test library itself: a program that dies while a test waits on its window fails that
# test at once, and the first failure the test gives is the program's end, not a symptom of
# it. The dying test's own wait is far longer than it is given here, so a library that only
# noticed at the wait's limit, or hung on the gone window, fails too.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh
cat >"$WORK/test_dies.sh" <<EOF
. "$LIB"
start_xvfb
reference '4' "\$WORK/four.png"  # nothing is typed: the window never shows it
start_program
(sleep 1; kill -SEGV "\$PROGRAM_PID") &
wait_until 3600000 shows "\$WORK/four.png" || fail "the window never showed the 4"
EOF

setsid bash "$WORK/test_dies.sh" "$PROGRAM" "$PAGE_TOOL" "$CLOSE_TOOL" >"$WORK/dies.out" 2>&1 &
dying=$!
dying_ended() { ! kill -0 "$dying" 2>/dev/null; }
if ! wait_until 60000 dying_ended; then
    kill -KILL -- "-$dying"
    fail "a test whose program died was still running after $(( 60 * TIME_SCALE )) s: $(grep -m 1 '^FAIL' "$WORK/dies.out")"
fi
wait "$dying"
status=$?
[ "$status" = 1 ] || fail "a test whose program died ended with exit code $status"
first=$(grep -m 1 '^FAIL' "$WORK/dies.out")
[[ $first =~ ^"FAIL: the program ended on its own: "("SIGSEGV (exit code 139)"|"exit code "[0-9]+", after a sanitizer's report")$ ]] ||
    fail "a test whose program died failed first with \"$first\""
pass "a program that died while its test waited: \"$first\""
