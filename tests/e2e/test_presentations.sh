# Alt+Enter steps through the four full-screen presentations and back to the window;
# its Enter never reaches the entry.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# box_near BOX SX SY DX: the content box of a full-screen shot is the page's content box
# (REF_BOX) scaled by SX, SY and moved right by DX, within a few pixels.
box_near() {
    awk -v got="$1" -v ref="$REF_BOX" -v sx="$2" -v sy="$3" -v dx="$4" 'BEGIN {
        split(got, g, /[x+]/); split(ref, r, /[x+]/)
        want[1] = r[1] * sx; want[2] = r[2] * sy; want[3] = r[3] * sx + dx; want[4] = r[4] * sy
        for (i = 1; i <= 4; i++) if (g[i] - want[i] > 3 || want[i] - g[i] > 3) exit 1
    }'
}
# full_screen_shows COLOURS SX SY DX: "2" for a picture without smoothing, "many" with it.
full_screen_shows() {
    size_is "$SCREEN_SIZE" && [ "$(window_position)" = 0,0 ] || return 1
    shot "$WORK/full.png" || return 1
    local n
    n=$(colour_count "$WORK/full.png")
    if [ "$1" = 2 ]; then [ "$n" = 2 ] || return 1; else [ "$n" -gt 2 ] || return 1; fi
    box_near "$(content_box "$WORK/full.png")" "$2" "$3" "$4"
}
bars_black() {
    [ "$(convert "$WORK/full.png" -crop 240x1080+0+0 -format %k info:)" = 1 ] &&
        [ "$(convert "$WORK/full.png" -crop 240x1080+1680+0 -format %k info:)" = 1 ]
}

start_xvfb
start_program
reference "" "$WORK/entry.png"
references_ready
REF_BOX=$(content_box "$WORK/entry.png")
wait_until 15000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
# Full screen must cover the screen from wherever the window stood, and give the place back.
xdo windowmove "$WID" 100 50
position_is() { [ "$(window_position)" = "$1" ]; }
wait_until 15000 position_is 100,50 || fail "the window did not move"
focus_window

xdo key alt+Return
wait_until 15000 full_screen_shows 2 3 2.25 0 || fail "1: not full screen, stretched, without smoothing"
pass "1: full screen stretched, no smoothing"

xdo key alt+Return
wait_until 15000 full_screen_shows many 3 2.25 0 || fail "2: not full screen, stretched, smoothed"
pass "2: full screen stretched, smoothed"

xdo key alt+Return
wait_until 15000 full_screen_shows 2 2.25 2.25 240 || fail "3: not 1440 wide from x 240 without smoothing"
bars_black || fail "3: the bars beside the picture are not black"
pass "3: ratio kept, 1440 wide from x 240, black bars"

xdo key alt+Return
wait_until 15000 full_screen_shows many 2.25 2.25 240 || fail "4: not ratio kept with smoothing"
bars_black || fail "4: the bars beside the picture are not black"
pass "4: ratio kept, smoothed"

xdo key alt+Return
wait_until 15000 size_is 640x480 || fail "5: the window is $(window_size), not 640x480"
wait_until 15000 shows "$WORK/entry.png" || fail "5: the window does not show the entry screen unchanged"
[ "$(window_position)" = "100,50" ] || fail "5: window at $(window_position), not back at 100,50"
pass "5: back to the 640x480 window at its place, entry unchanged"

# From a window the user has made 800x600, five presses still come back to 640x480:
# without a window manager the window system would put back the 800x600 it saved.
xdo windowsize "$WID" 640 600
wait_until 15000 size_is 800x600 || fail "640x600 became $(window_size), not 800x600"
focus_window
for press in 1 2 3 4; do
    xdo key alt+Return
    wait_until 15000 size_is "$SCREEN_SIZE" || fail "Alt+Enter $press from 800x600: the window is $(window_size)"
done
xdo key alt+Return
wait_until 15000 size_is 640x480 || fail "five Alt+Enter from 800x600 left the window $(window_size)"
keeps 300 size_is 640x480 || fail "the window did not stay 640x480 ($(window_size))"
wait_until 15000 shows "$WORK/entry.png" || fail "back from 800x600 the entry screen is not shown 1:1"
[ "$(window_position)" = "100,50" ] || fail "window at $(window_position), not back at 100,50"
pass "five Alt+Enter from 800x600: a 640x480 window at its place"
