# Ctrl+Break ends the process with exit code 0: in an entry, during the drawing and while
# the drawing is paused. Pressed as Ctrl+Pause, which the server's own keymap gives as the
# Break key, and other keymaps as Pause with Ctrl held.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_xvfb
reference "" "$WORK/entry.png"

for gives in Break Pause; do
    [ "$gives" = Break ] || pause_keymap

    start_at_entry
    xdo key ctrl+Pause
    expect_exit_0 10000 "Ctrl+Break in an entry, Ctrl+Pause giving $gives"

    start_at_entry
    send_keys '2\r1000000\r1\r'
    wait_until 15000 drawing_under_way || fail "the drawing did not start"
    xdo key ctrl+Pause
    expect_exit_0 10000 "Ctrl+Break while drawing, Ctrl+Pause giving $gives"

    start_at_entry
    hold_after_enter '2\r1000000\r1'
    xdo key ctrl+Pause
    expect_exit_0 10000 "Ctrl+Break while paused, Ctrl+Pause giving $gives"
done
