#!/usr/bin/env bash
# Builds and runs the benchmarks and prints the ratios that the targets are stated in.
# Every ratio comes from one run, side by side, since absolute times on a shared machine
# are not stable. Not part of the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/packages.sh"
dir="$here/build-bench"
cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j"$(nproc)" --target bench_lines bench_frames bench_routine winding-diagram
out=$(mktemp -d)
"$dir/bench_lines" --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/lines.json" --benchmark_out_format=json >/dev/null
"$dir/bench_frames" --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/frames.json" --benchmark_out_format=json >/dev/null
"$dir/bench_routine" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_out="$out/routine.json" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys, os
out = sys.argv[1]
def times(name):
    d = json.load(open(os.path.join(out, name)))
    r = {}
    for b in d["benchmarks"]:
        if b.get("aggregate_name", "median") != "median": continue
        r[b["run_name"]] = b
    return r
lines, frames, routine = times("lines.json"), times("frames.json"), times("routine.json")
typ, bare, off = lines["BM_draw_line_typical"], lines["BM_bare_pixel_loop"], lines["BM_draw_line_off_page"]
per_pixel = 1e9 / typ["pixels"]
bare_pixel = 1e9 / bare["pixels"]
off_line = 1e9 / off["lines"]
print(f"line pixels vs bare loop:        {per_pixel/bare_pixel:5.2f}  (target <= 1.5)   {per_pixel:.2f} ns vs {bare_pixel:.2f} ns a pixel")
print(f"off-page line vs one pixel:      {off_line/per_pixel:5.2f}  (target <= 10)    {off_line:.2f} ns a line")
rp, mc = frames["BM_render_page"]["real_time"], frames["BM_memcpy_frame"]["real_time"]
print(f"frame conversion vs memcpy:      {rp/mc:5.2f}  (target <= 3)     {rp/1e3:.1f} us vs {mc/1e3:.1f} us")
t = {k.split("/")[1]: v["real_time"] for k, v in routine.items()}
for k in ("24", "1000", "100000", "1000000"): print(f"routine, 4 poles, {k:>7} slots:  {t[k]:9.1f} ms")
print(f"1,000,000 vs 100,000 slots:      {t['1000000']/t['100000']:5.2f}  (target <= 12)")
PY
echo "idle cost of a waiting entry in the real window:"
bash "$here/scripts/idle_cost.sh" "$dir/winding-diagram"
rm -rf "$out"
