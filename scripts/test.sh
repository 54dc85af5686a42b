#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. the unit and routine tests and the end-to-end tests of the real window under Xvfb;
#   2. a bounded run of each libFuzzer target (60 s each) from the corpora in fuzz/corpus,
#      and the fault guard compiled for aarch64;
#   3. the unit and routine tests and the end-to-end tests again, against builds under
#      AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer.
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
cmake --build "$dir" -j"$jobs" --target fuzz_entry fuzz_entry_check fuzz_draw_line
for target in entry entry_check draw_line; do
  work=$(mktemp -d)
  cp "$here/fuzz/corpus/$target"/* "$work"/
  log="$work.log"
  # Key sequences of the full length from the start: grown slowly from the corpus's short
  # ones, the limit of the real entry's run would still stand near 15 keys after a minute.
  extra=()
  case $target in entry*) extra=(-len_control=0) ;; esac
  if ! "$dir/fuzz_$target" -max_total_time="${WINDING_FUZZ_SECONDS:-60}" -max_len=400 -print_final_stats=1 \
       "${extra[@]}" "$work" >"$log" 2>&1; then
    tail -80 "$log"; echo "fuzz_$target failed"; exit 1
  fi
  grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec|Done' "$log" | sed "s/^/fuzz_$target: /"
  echo "fuzz_$target: longest input in the corpus: $(find "$work" -type f -printf '%s\n' | sort -n | tail -1) bytes"
  rm -rf "$work" "$log"
done

echo "== the fault guard for aarch64"
# Where the faulting instruction lies is read from the processor's own signal context; this
# machine runs only the x86-64 branch, so the aarch64 one is at least compiled, warnings on.
include=$(mktemp -d)
ln -s /usr/include/X11 "$include/X11"  # headers only, the same on every processor
aarch64-linux-gnu-g++ -std=c++20 -Wall -Wextra -Werror -c -I"$here" -I"$include" \
  "$here/screen/glut/lost_display.cpp" -o "$include/lost_display.o"
rm -rf "$include"
echo "compiled"

# The sanitizer builds include the window program: the end-to-end tests run it under each,
# with the reference pages of the ordinary build. The build itself gives the tests their
# sanitizer options and longer time limits (CMakeLists.txt), so ctest run by hand in its
# folder runs them the same way.
for san in address,undefined thread; do
  dir="$here/build-${san%%,*}"
  echo "== tests under -fsanitize=$san"
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINDING_SANITIZE="$san" -DWINDING_WITH_BENCH=OFF \
    -DWINDING_E2E_PAGE_TOOL="$here/build/winding-page" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" -L unit && ctest --output-on-failure -L e2e)
done
