// The whole routine after the entries, for 4 poles and growing numbers of slots. The
// headless host's sleeps only yield, so the entries' own waits are not in the figures.
#include <benchmark/benchmark.h>

#include <string>

#include "screen/headless/headless.hpp"

namespace {

void BM_routine(benchmark::State& state) {
    headless_options options;
    options.keys = "4\r" + std::to_string(state.range(0)) + "\r1\r";
    options.timeout_ms = 600000;
    for (auto _ : state) {
        const headless_result r = run_headless(options);
        if (r.stop != headless_stop::waiting_for_key) state.SkipWithError("the routine did not reach its key wait");
        benchmark::DoNotOptimize(r.pixels.data());
    }
}
BENCHMARK(BM_routine)->Arg(24)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
