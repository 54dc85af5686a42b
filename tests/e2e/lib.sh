# Shared helpers of the end-to-end tests, sourced by each test_*.sh.
# Every script is called as: test_x.sh WINDING_DIAGRAM WINDING_PAGE X11_CLOSE
# It gets a private X server, starts the real program, finds its window by title, types
# with xdotool, takes screenshots with ImageMagick and waits on conditions with timeouts.
# With E2E_KEEP=DIR a failing test leaves its screenshots in DIR. E2E_TIME_SCALE=N
# stretches every time limit N times, for slower builds (sanitizers) and loaded machines;
# a test that passes waits no longer for it, since every wait ends with its condition.
# A limit only catches a hang: waits for a drawing count the program's own processor time,
# not the wall clock, so a loaded machine makes them longer, never failed.
# Until a test has seen the program end as it expected, it counts on the program: a program
# that has ended by then fails the test at the first wait, screenshot or key that finds it
# gone, and its end is what the failure says first, whatever the test was checking.
set -u

if [ $# -lt 3 ]; then
    echo "usage: $0 WINDING_DIAGRAM WINDING_PAGE X11_CLOSE" >&2
    exit 2
fi
PROGRAM=$1
PAGE_TOOL=$2
CLOSE_TOOL=$3
TITLE='DC MOTOR WINDINGS: ONE LAYER, MULTIPLEX LAP WINDING'
SCREEN_SIZE=1920x1080

WORK=$(mktemp -d "${TMPDIR:-/tmp}/winding-e2e.XXXXXX")
XVFB_PID=
PROGRAM_PID=
WID=
EXIT_CODE=
REFERENCE_PIDS=()
TIME_SCALE=${E2E_TIME_SCALE:-1}
CLEANING_UP=
SANITIZER_LINE='(ERROR|WARNING|SUMMARY): [A-Za-z]*Sanitizer|runtime error: '

# sanitizer_report: the lines of a sanitizer's report in the program's standard error, if
# any: AddressSanitizer's and ThreadSanitizer's (whatever the exit code: AddressSanitizer's
# is 1, as a lost display's) and UndefinedBehaviorSanitizer's, which has no summary line.
sanitizer_report() { grep -E "$SANITIZER_LINE" "$WORK/program.err" 2>/dev/null; }

# retire_program: a program the test has left running is killed. It must still have been
# running (a program that died on its own, a crash without a report among them, fails the
# test), and what it said on standard error until then must hold no sanitizer report.
retire_program() {
    [ -n "$PROGRAM_PID" ] || return 0
    program_must_run || return 1
    kill -9 "$PROGRAM_PID" 2>/dev/null
    wait "$PROGRAM_PID" 2>/dev/null
    PROGRAM_PID=
    ! sanitizer_report >/dev/null || fail "a sanitizer reported on the program"
}

e2e_cleanup() {
    local status=$?
    CLEANING_UP=1  # a failure found now is told, and the cleaning goes on
    # Only what this script started, by process id.
    local p
    for p in "${REFERENCE_PIDS[@]}"; do kill "$p" 2>/dev/null; done
    retire_program || status=1
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
    rm -rf "$WORK"
    exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# fail MESSAGE: the test fails, with MESSAGE, or with the program's own end where it has gone
# while the test still counted on it. During the cleaning it returns 1 instead of ending.
fail() {
    if program_gone; then
        say_program_end
    else
        echo "FAIL: $*" >&2
        if [ -s "$WORK/program.err" ]; then sed 's/^/  program stderr: /' "$WORK/program.err" >&2; fi
        if [ -s "$WORK/xdotool.err" ]; then sed 's/^/  xdotool stderr: /' "$WORK/xdotool.err" >&2; fi
    fi
    if [ -d "$WORK" ] && ls "$WORK"/*.png >/dev/null 2>&1 && [ -n "${E2E_KEEP:-}" ]; then
        mkdir -p "$E2E_KEEP" && cp "$WORK"/*.png "$E2E_KEEP"/ && echo "  screenshots kept in $E2E_KEEP" >&2
    fi
    [ -z "$CLEANING_UP" ] || return 1
    exit 1
}
pass() { echo "ok: $*"; }

# say_program_end: the one line of how the program ended, the signal by name where a signal
# ended it, the line of the test that found it gone, and the end of what it said: from the
# first line of a sanitizer's report on (its banner, where it has one), or else its last 20
# lines. The test no longer counts on the program. It is called from the test's own shell,
# the only one that can wait for it.
say_program_end() {
    local first i after=
    take_program_end
    ! sanitizer_report >/dev/null || after=", after a sanitizer's report"
    echo "FAIL: the program ended on its own: $END$after" >&2
    for ((i = 1; i < ${#BASH_SOURCE[@]}; i++)); do
        if [ "${BASH_SOURCE[i]##*/}" != lib.sh ]; then
            echo "  found gone at ${BASH_SOURCE[i]##*/} line ${BASH_LINENO[i - 1]}" >&2
            break
        fi
    done
    first=$(grep -n -m 1 -E "$SANITIZER_LINE|Sanitizer:DEADLYSIGNAL|^==+$" "$WORK/program.err" 2>/dev/null | cut -d : -f 1)
    if [ -n "$first" ]; then tail -n "+$first" "$WORK/program.err" | head -n 100; else tail -n 20 "$WORK/program.err"; fi |
        sed 's/^/  program stderr: /' >&2
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# seconds MS: MS milliseconds as sleep takes them.
seconds() { awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }'; }

# wait_until MS COMMAND...: runs COMMAND every 100 ms until it succeeds; fails after MS
# (stretched by E2E_TIME_SCALE). A program the test counts on that has gone brings nothing
# about any more: after one last look at COMMAND (a wait for its end holds then), the test
# fails at once with that end.
wait_until() {
    local limit=$(( $1 * TIME_SCALE ))
    shift
    local end=$(( $(now_ms) + limit ))
    until "$@"; do
        if program_gone; then
            "$@" && return 0
            fail "the program has gone"
        fi
        [ "$(now_ms)" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# keeps MS COMMAND...: COMMAND holds at every look for MS; fails at the first that it does
# not. A check that something does not happen can only watch for a while; it never fails
# a program that behaves, however slow the machine.
keeps() {
    local end=$(( $(now_ms) + $1 ))
    shift
    while [ "$(now_ms)" -lt "$end" ]; do
        "$@" || return 1
        sleep 0.1
    done
    "$@"
}

# bounded COMMAND...: an X tool that could wait on a window for good ends within its limit.
bounded() { timeout $(( 20 * TIME_SCALE )) "$@"; }

# xdo ARGS...: xdotool, whose own words are kept for the failure message, so that a refused
# connection can be told from a fault of the program. No key goes to a program that has gone.
xdo() {
    program_must_run
    bounded xdotool "$@" 2>>"$WORK/xdotool.err" ||
        fail "xdotool $* failed (exit code $?)"
}

# start_xvfb [SERVER OPTIONS...]
start_xvfb() {
    # -displayfd: the server takes a free display itself and writes its number when ready.
    # -noreset: without it the server resets whenever its last client leaves, and a
    # program started again at that moment is refused.
    # The file is emptied here, not by the server's redirection: a server started again
    # would otherwise leave the previous one's number there for a moment.
    : >"$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE}x24" -nolisten tcp -noreset "$@" 3>>"$WORK/display" 2>"$WORK/xvfb.err" &
    XVFB_PID=$!
    wait_until 10000 grep -qx '[0-9][0-9]*' "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.err")"
    DISPLAY=":$(cat "$WORK/display")"
    export DISPLAY
}

# find_window NAME: waits until a window titled exactly NAME is viewable and sets WINDOW to
# the first such. A window is named before it is mapped, and one not viewable takes no focus.
find_window() {
    wait_until 20000 window_viewable "$1" || fail "no viewable window titled \"$1\""
}
window_viewable() {
    WINDOW=$(bounded xdotool search --onlyvisible --name "^$1\$" 2>>"$WORK/xdotool.err" | head -n 1)
    [ -n "$WINDOW" ]
}

# start_program [ARGS...]: starts the program and waits for its titled window (WID) to be
# viewable.
start_program() {
    retire_program
    "$PROGRAM" "$@" >"$WORK/program.out" 2>"$WORK/program.err" &
    PROGRAM_PID=$!
    find_window "$TITLE"
    WID=$WINDOW
}

focus_window() { xdo windowfocus --sync "$WID"; }

# start_at_entry [ARGS...]: a fresh program, its entry screen shown as $WORK/entry.png
# (a reference the test has asked for) and its window focused.
start_at_entry() {
    start_program "$@"
    wait_until 15000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
    focus_window
}

# send_keys KEYS: the keys of the page runner's --keys, with \r Enter, \b Backspace,
# \t Tab and \\ a backslash.
send_keys() {
    local s=$1 i c
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        if [ "$c" = '\' ]; then
            i=$((i + 1))
            case ${s:i:1} in
                r) xdo key Return ;;
                b) xdo key BackSpace ;;
                t) xdo key Tab ;;
                '\') xdo key backslash ;;
            esac
        else
            xdo type -- "$c"
        fi
    done
}

# Keymaps differ in what Pause gives with Ctrl held: the test server's gives Break, others
# Pause. pause_keymap makes Pause's key give Pause at every level, as xmodmap sets it;
# server_keymap puts the server's own keymap back, exactly as it was (xmodmap would not).
pause_keymap() {
    local key
    key=$(xmodmap -pke | awk '$3 == "=" && $4 == "Pause" { print $2; exit }')
    [ -n "$key" ] || fail "no key of the keymap gives Pause"
    [ -s "$WORK/server.xkb" ] || xkbcomp -xkb "$DISPLAY" "$WORK/server.xkb" 2>/dev/null ||
        fail "xkbcomp could not read the server's keymap"
    xmodmap -e "keycode $key = Pause Pause" || fail "xmodmap could not change the key of Pause"
}
server_keymap() {
    [ -s "$WORK/server.xkb" ] || return 0
    xkbcomp "$WORK/server.xkb" "$DISPLAY" 2>/dev/null || fail "xkbcomp could not put the server's keymap back"
    rm -f "$WORK/server.xkb"
}

window_size() { bounded xdotool getwindowgeometry "$WID" 2>/dev/null | awk '/Geometry:/ { print $2 }'; }
window_position() { bounded xdotool getwindowgeometry "$WID" 2>/dev/null | awk '/Position:/ { print $2 }'; }
size_is() { [ "$(window_size)" = "$1" ]; }

# shot FILE: a screenshot of the window. Of a window that is gone, import would wait for a
# click on another one instead.
shot() {
    program_must_run
    bounded import -window "$WID" "png:$1" 2>/dev/null
}
# Number of pixels that differ; 0 for equal pictures.
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1; }
same_picture() { [ "$(differing_pixels "$1" "$2")" = 0 ]; }
colour_count() { convert "$1" -format %k info:; }
# The bounding box of what is not black: WIDTHxHEIGHT+X+Y.
content_box() { convert "$1" -fuzz 1% -trim -format '%wx%h%O' info:; }

# reference KEYS FILE: the page as the headless runner leaves it for the same keys.
# It runs in the background (a long drawing takes a while); references_ready waits.
reference() {
    # The runner's own limit is for a routine that never waits, which the data check rules
    # out: it is set beyond the test's, so that a loaded machine never meets it.
    "$PAGE_TOOL" --keys "$1" --out "$2" --timeout 86400 >/dev/null 2>"$2.err" &
    REFERENCE_PIDS+=($!)
}
references_ready() {
    local p
    for p in "${REFERENCE_PIDS[@]}"; do wait "$p" || fail "winding-page failed: $(cat "$WORK"/*.err)"; done
    REFERENCE_PIDS=()
}

# shows FILE: the window shows exactly that picture now (used with wait_until).
shows() { references_ready; shot "$WORK/now.png" && same_picture "$WORK/now.png" "$1"; }

# The diagram is being drawn: more than a trace of the window is lit.
drawing_under_way() {
    shot "$WORK/a.png" && [ "$(convert "$WORK/a.png" -format '%[fx:mean>0.01]' info:)" = 1 ]
}

# program_thread_ns: the time the program's routine has run on a processor so far, in
# nanoseconds (its thread is named "program").
program_thread_ns() {
    local task
    for task in /proc/"$PROGRAM_PID"/task/*; do
        if [ "$(cat "$task/comm" 2>/dev/null)" = program ]; then
            cut -d ' ' -f 1 "$task/schedstat" 2>/dev/null
            return
        fi
    done
    return 1
}

# held: the program is held. A still picture alone is no proof: a running program computes
# for a while before it draws, and a long drawing redraws pixels already set. But a running
# routine never rests: it computes, draws, or polls for the key after the picture without
# a pause. Held, it sleeps between its looks at the flags: over half a second its thread
# runs for a few milliseconds, a running one for most of it even on a loaded machine. Held
# is less than a tenth, with the picture standing still (the second screenshot stays in
# $WORK/still_b.png).
held() {
    local before after
    before=$(program_thread_ns) || return 1
    shot "$WORK/still_a.png" || return 1
    sleep 0.5
    after=$(program_thread_ns) || return 1
    [ $((after - before)) -lt 50000000 ] &&
        shot "$WORK/still_b.png" && same_picture "$WORK/still_a.png" "$WORK/still_b.png"
}

# wait_held: after a Pause, waits until the program is held.
wait_held() { wait_until 15000 held || fail "Pause did not hold the program"; }

# hold_after_enter KEYS [TYPED_BEFORE]: types KEYS, then Enter with Pause right behind it,
# and waits until the program is held past the entry. Pause holds at the next event check,
# so whatever the machine's speed the routine stops before it has drawn much, or at the
# latest at the key wait. A program waiting in its entry rests as a held one does; one
# that took the Enter has left it, and its picture is no longer the entry with the keys
# typed (TYPED_BEFORE and KEYS), cursor and all.
hold_after_enter() {
    local typed=$WORK/typed.png
    "$PAGE_TOOL" --keys "${2:-}$1" --out "$typed" >/dev/null 2>"$typed.err" ||
        fail "winding-page failed: $(cat "$typed.err")"
    send_keys "$1"
    xdo key --delay 1 Return Pause
    wait_until 15000 held_past "$typed" && return
    if held; then fail "the program rests in its entry: the drawing did not begin"; fi
    fail "Pause did not hold the program"
}
held_past() { held && ! same_picture "$WORK/still_b.png" "$1"; }

# wait_for_drawing FILE: waits until the window shows FILE while the program draws towards
# it. The limit is in the program's own processor time (120 s, stretched), so a loaded
# machine only makes the wait longer; a drawing that never ends still fails it, and so
# does a routine that has stopped running (asleep for 30 s, stretched) without showing it.
wait_for_drawing() {
    local budget=$(( 120000000000 * TIME_SCALE )) rest_limit=$(( 30000 * TIME_SCALE ))
    local first last now resting_since
    first=$(program_thread_ns) || return 1
    last=$first
    resting_since=$(now_ms)
    until shows "$1"; do
        now=$(program_thread_ns) || return 1
        [ $((now - first)) -lt "$budget" ] || return 1
        # A few milliseconds of running since the last look is progress; a routine held
        # or waiting at the end message runs far less.
        if [ $((now - last)) -gt 5000000 ]; then resting_since=$(now_ms); fi
        [ $(( $(now_ms) - resting_since )) -lt "$rest_limit" ] || return 1
        last=$now
        sleep 0.1
    done
}

# hold_again: a held program let go for a few hundredths of a second (the key that ends a
# pause is not stored), then held again: caught part way through a drawing that takes
# longer than that, however fast the machine draws.
hold_again() {
    xdo key q sleep 0.03 key Pause
    wait_held
}

# close_button [WINDOW]: the window manager's close button of the window (WID), as x11-close
# presses it.
close_button() {
    program_must_run
    bounded "$CLOSE_TOOL" "${1:-$WID}" 2>>"$WORK/xdotool.err" || fail "x11-close failed"
}

program_running() { ! program_ended; }
program_ended() {
    local state
    state=$(ps -o stat= -p "$PROGRAM_PID" 2>/dev/null) || return 0
    [[ $state == Z* ]]
}
# program_gone: the test counts on the program, and it has ended.
program_gone() { [ -n "$PROGRAM_PID" ] && program_ended; }
# program_must_run: fails the test at once with the program's end if it has gone.
program_must_run() { ! program_gone || fail "the program has gone"; }

# wait_program_end MS: waits for the program to end and sets EXIT_CODE. The limits given
# are generous: a 16384x16384 window on a loaded machine takes seconds to go.
# An end by a signal or with a sanitizer's report is never the one a test waits for.
wait_program_end() {
    wait_until "$1" program_ended || fail "the program did not end within $1 ms"
    take_program_end
    ! sanitizer_report >/dev/null || fail "the program ended with a sanitizer's report: $END"
    [ "$END" = "exit code $EXIT_CODE" ] || fail "the program ended by a signal: $END"
}

# take_program_end: waits for the program, which has ended, and stops counting on it.
# EXIT_CODE is its exit code as the shell gives it, END how it ended: the signal by name
# where a signal ended it.
take_program_end() {
    local name
    wait "$PROGRAM_PID" 2>/dev/null
    EXIT_CODE=$?
    PROGRAM_PID=
    END="exit code $EXIT_CODE"
    if [ "$EXIT_CODE" -gt 128 ] && name=$(kill -l $((EXIT_CODE - 128)) 2>/dev/null); then END="SIG$name ($END)"; fi
}

# expect_exit_0 MS DESCRIPTION: the program ends within MS with exit code 0.
expect_exit_0() {
    wait_program_end "$1"
    [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE $2"
    pass "$2: exit code 0"
}

# end_after_picture END_PNG DESCRIPTION: a key leaves the finished picture, the end screen
# must then equal END_PNG, and one more key ends the program with exit code 0.
end_after_picture() {
    xdo key x
    wait_until 15000 shows "$1" || fail "no \"Press any key to continue\" ($2)"
    xdo key y
    expect_exit_0 10000 "$2"
}
