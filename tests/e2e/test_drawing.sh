# The window shows the diagram while it grows, and the finished picture pixel for pixel.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

KEYS='2\r300000\r1\r'
start_xvfb
start_program
reference "" "$WORK/entry.png"
reference "$KEYS" "$WORK/picture.png"
reference "${KEYS}x" "$WORK/end.png"
wait_until 5000 shows "$WORK/entry.png" || fail "the entry screen is not shown"
focus_window
send_keys "$KEYS"

# Part of the diagram, but neither the prompts (row 4) nor the results line (row 4, row 3
# once the credit lines have scrolled the picture) yet.
partly_drawn() {
    shot "$WORK/partial.png" || return 1
    [ "$(convert "$WORK/partial.png" -crop 640x64+0+0 -format %k info:)" = 1 ] || return 1
    [ "$(convert "$WORK/partial.png" -format '%[fx:mean>0.001]' info:)" = 1 ]
}
wait_until 10000 partly_drawn || fail "no screenshot caught the diagram half drawn"
pass "a partly drawn diagram was shown"

wait_until 30000 shows "$WORK/picture.png" ||
    fail "the finished picture differs from winding-page in $(differing_pixels "$WORK/now.png" "$WORK/picture.png") pixels"
pass "finished picture equals the page pixel for pixel"

end_after_picture "$WORK/end.png" "two keys after the picture"
