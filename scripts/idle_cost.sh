#!/usr/bin/env bash
# CPU time of the real program while its first entry waits, in a window under Xvfb:
# the whole process and each of its threads, in percent of one core over 10 seconds.
set -euo pipefail
program=$1
seconds=${2:-10}
display=""
for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $pid $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
DISPLAY=$display "$program" >/dev/null 2>&1 &
pid=$!
sleep 2
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "$1"; }
declare -A before names
for t in /proc/$pid/task/*; do before[$t]=$(ticks "$t/stat"); names[$t]=$(cat "$t/comm"); done
whole_before=$(ticks /proc/$pid/stat)
sleep "$seconds"
whole_after=$(ticks /proc/$pid/stat)
echo "  whole process: $(awk -v a="$whole_before" -v b="$whole_after" -v hz="$hz" -v s="$seconds" 'BEGIN{printf "%.2f%% of one core (target <= 5%%)", 100*(b-a)/hz/s}')"
for t in "${!before[@]}"; do
  [ -e "$t/stat" ] || continue
  after=$(ticks "$t/stat")
  echo "  thread ${t##*/} (${names[$t]}): $(awk -v a="${before[$t]}" -v b="$after" -v hz="$hz" -v s="$seconds" 'BEGIN{printf "%.2f%%", 100*(b-a)/hz/s}')"
done
