#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. the unit and routine tests and the end-to-end tests of the real window under Xvfb;
#   2. a bounded run of each libFuzzer target (60 s each) from the corpora in fuzz/corpus;
#   3. the unit and routine tests again under AddressSanitizer + UndefinedBehaviorSanitizer;
#   4. the same under ThreadSanitizer.
# WINDING_QUICK=1 runs step 1 only.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
quick=${WINDING_QUICK:-0}
[ "$quick" = 1 ] || export WINDING_FUZZ=1
bash "$here/scripts/packages.sh"
jobs=$(nproc)

echo "== build and tests"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$jobs"
(cd "$here/build" && ctest --output-on-failure -j"$jobs")
[ "$quick" = 1 ] && exit 0

echo "== fuzzing"
dir="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINDING_FUZZ=ON \
  -DWINDING_WITH_WINDOW=OFF -DWINDING_WITH_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$jobs" --target fuzz_entry fuzz_draw_line
for target in entry draw_line; do
  work=$(mktemp -d)
  cp "$here/fuzz/corpus/$target"/* "$work"/
  log="$work.log"
  if ! "$dir/fuzz_$target" -max_total_time="${WINDING_FUZZ_SECONDS:-60}" -max_len=400 -print_final_stats=1 "$work" >"$log" 2>&1; then
    tail -80 "$log"; echo "fuzz_$target failed"; exit 1
  fi
  grep -E 'stat::number_of_executed_units|Done' "$log" | sed "s/^/fuzz_$target: /"
  rm -rf "$work" "$log"
done

for san in address,undefined thread; do
  dir="$here/build-${san%%,*}"
  echo "== tests under -fsanitize=$san"
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINDING_SANITIZE="$san" \
    -DWINDING_WITH_WINDOW=OFF -DWINDING_WITH_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 TSAN_OPTIONS=halt_on_error=1 \
     ctest --output-on-failure -j"$jobs" -L unit)
done

