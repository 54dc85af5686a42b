# The window shows the diagram while it grows, and the finished picture pixel for pixel.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

KEYS='2\r300000\r1'
start_xvfb
reference "" "$WORK/entry.png"
reference "$KEYS\\r" "$WORK/picture.png"
reference "${KEYS}\\rx" "$WORK/end.png"
start_at_entry

# Held at its start, then let go for a moment and held again, half drawn.
hold_after_enter "$KEYS"
hold_again
# Part of the diagram, but neither the prompts (row 4) nor the results line (row 4, row 3
# once the credit lines have scrolled the picture) yet.
partly_drawn() {
    shot "$WORK/partial.png" || return 1
    [ "$(convert "$WORK/partial.png" -crop 640x64+0+0 -format %k info:)" = 1 ] || return 1
    [ "$(convert "$WORK/partial.png" -format '%[fx:mean>0.001]' info:)" = 1 ]
}
partly_drawn || fail "the window does not show the diagram half drawn"
pass "a partly drawn diagram was shown"

xdo key q
wait_for_drawing "$WORK/picture.png" ||
    fail "the finished picture differs from winding-page in $(differing_pixels "$WORK/now.png" "$WORK/picture.png") pixels"
pass "finished picture equals the page pixel for pixel"

end_after_picture "$WORK/end.png" "two keys after the picture"
