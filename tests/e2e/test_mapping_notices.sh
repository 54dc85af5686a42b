# What the server sends to every client does not pile up unread: a pointer mapping switched
# back and forth a few hundred times (as a left-handed user sets it, over and over), and
# within seconds every connection of the program has read the notices it was sent, the
# display's witness among them. Unread, they fill a connection's socket, and then the
# server's memory.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# unread_bytes: the most bytes waiting unread in any one of the program's sockets.
unread_bytes() {
    ss -xpH | awk -v owner="pid=$PROGRAM_PID," 'index($0, owner) && $3 > most { most = $3 } END { print most + 0 }'
}
nothing_unread() { [ "$(unread_bytes)" = 0 ]; }

start_xvfb
reference "" "$WORK/entry.png"
start_at_entry
for ((i = 0; i < 200; i++)); do
    xmodmap -e 'pointer = 3 2 1' 2>/dev/null && xmodmap -e 'pointer = 1 2 3' 2>/dev/null ||
        fail "xmodmap could not change the pointer mapping"
done
wait_until 10000 nothing_unread || fail "$(unread_bytes) bytes of the server's notices lie unread in a connection of the program"
pass "400 pointer mapping changes: every connection of the program has read its notices"
xdo key ctrl+Pause
expect_exit_0 10000 "Ctrl+Break after the mapping changes"
