# Sizes beyond what the display can draw, asked for with -geometry or by resizing, are
# brought within its limits at the picture's shape; the program keeps running and
# Ctrl+Break still ends it with exit code 0.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# within_limits: each side at most 32767 (the X limit; the driver's may be smaller).
within_limits() {
    local s w h
    s=$(window_size) || return 1
    w=${s%x*} h=${s#*x}
    [ "$w" -le 32767 ] && [ "$h" -le 32767 ] && [ "$w" -gt 0 ] && [ "$h" -gt 0 ]
}
# four_by_three: width / 1.3333334 cut to whole pixels is the height, within a pixel.
four_by_three() {
    local s=$(window_size)
    awk -v w="${s%x*}" -v h="${s#*x}" 'BEGIN { d = int(w / 1.3333334) - h; exit !(d >= -1 && d <= 1) }'
}
ctrl_break_ends() {
    focus_window
    xdo key ctrl+Pause
    expect_exit_0 20000 "$1"
}

start_xvfb
reference "" "$WORK/entry.png"

for geometry in 100x32767 32767x32767; do
    start_program -geometry "$geometry"
    wait_until 15000 within_limits || fail "-geometry $geometry: the window stays $(window_size)"
    keeps 1000 program_running || fail "-geometry $geometry ended the program"
    pass "-geometry $geometry: running in a $(window_size) window"
    ctrl_break_ends "-geometry $geometry, then Ctrl+Break"
done

start_at_entry
xdo windowsize "$WID" 640 30000
wait_until 15000 four_by_three || fail "640x30000 was not corrected to 4:3 ($(window_size))"
keeps 1000 program_running || fail "resizing to 640x30000 ended the program"
within_limits && four_by_three || fail "the window is $(window_size)"
pass "640x30000 corrected to $(window_size)"
xdo windowsize "$WID" 640 480
wait_until 15000 size_is 640x480 || fail "back to 640x480: the window is $(window_size)"
wait_until 15000 shows "$WORK/entry.png" || fail "back at 640x480 the entry screen is not shown 1:1"
pass "back at 640x480 the picture is shown 1:1 again"
ctrl_break_ends "an enormous window, then Ctrl+Break"
