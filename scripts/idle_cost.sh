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
# Time on the processor in nanoseconds, as the scheduler counts it (not sampled at ticks).
runtime() { awk '{print $1}' "$1/schedstat"; }
declare -A before names
for t in /proc/$pid/task/*; do before[$t]=$(runtime "$t"); names[$t]=$(cat "$t/comm"); done
sleep "$seconds"
whole=0; layer=0
for t in "${!before[@]}"; do
  [ -e "$t/schedstat" ] || continue
  used=$(( $(runtime "$t") - before[$t] ))
  whole=$((whole + used))
  case ${names[$t]} in program|housekeeping|timer) layer=$((layer + used)) ;; esac
  [ "$used" -gt 0 ] && echo "  thread ${names[$t]}: $(awk -v u="$used" -v s="$seconds" 'BEGIN{printf "%.2f%%", u/1e7/s}')"
done
echo "  whole process: $(awk -v u="$whole" -v s="$seconds" 'BEGIN{printf "%.2f%% of one core (target <= 5%%)", u/1e7/s}')"
echo "  screen layer's own threads (program, housekeeping, timer): $(awk -v u="$layer" -v s="$seconds" 'BEGIN{printf "%.2f%% of one core (target <= 2%%)", u/1e7/s}')"
