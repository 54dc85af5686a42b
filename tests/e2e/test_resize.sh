# Resizing keeps the window at 4:3 with the picture stretched and smoothed; at exactly
# 640x480 the picture is shown 1:1 again.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# resize_to W H WANT: the user makes the window W x H; the program corrects it to WANT.
resize_to() {
    xdo windowsize "$WID" "$1" "$2"
    wait_until 15000 size_is "$3" || fail "$1x$2 became $(window_size), not $3"
    keeps 300 size_is "$3" || fail "$1x$2 became $(window_size) after $3"
    pass "$1x$2 corrected to $3"
}

start_xvfb
start_program
reference "" "$WORK/entry.png"
wait_until 15000 size_is 640x480 || fail "window is $(window_size), not 640x480"
wait_until 15000 shows "$WORK/entry.png" || fail "the entry screen is not shown"

resize_to 640 600 800x600     # width unchanged: the height stays
shot "$WORK/800x600.png"
[ "$(identify -format %wx%h "$WORK/800x600.png")" = 800x600 ] || fail "screenshot is not 800x600"
[ "$(colour_count "$WORK/800x600.png")" -gt 2 ] || fail "the 800x600 picture is not smoothed"
pass "800x600 picture smoothed ($(colour_count "$WORK/800x600.png") colours)"

resize_to 800 480 640x480     # height changed alone from 800x600: the height stays
wait_until 15000 shows "$WORK/entry.png" || fail "back at 640x480 the picture is not 1:1"
pass "640x480 shows the page 1:1 again"

resize_to 900 700 900x674     # both changed, the width more: 900 / 1.3333334 cut to 674
resize_to 800 674 800x599     # height unchanged: 800 / 1.3333334 cut to 599
