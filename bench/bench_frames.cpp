// The page-to-frame conversion against a memcpy of the frame's 1.2 MB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "screen/core/frames.hpp"
#include "screen/core/page.hpp"
#include "screen/headless/headless.hpp"

namespace {

// Fills the 640 by 480 byte page once, outside the timed loop, with the colour indices 0 to 15 in
// a repeating pattern (pixel 3 gets 21 % 16 = 5), then times only render_page into the frame slot.
void BM_render_page(benchmark::State& state) {
    fresh_screen_layer();
    set_screen_mode(12, 0, 0, 0, 0, 1);
    image_record& p = page();
    for (size_t i = 0; i < 640u * 480u; ++i) pixel_store(p.pixels + i, static_cast<uint8_t>(i * 7 % 16));
    frame_slot out;
    for (auto _ : state) {
        render_page(p, out);
        benchmark::DoNotOptimize(out.pixels.data());
        benchmark::ClobberMemory();
    }
    // Counted as 32-bit output pixels, 640 * 480 * 4 = 1,228,800 bytes, the same figure as the
    // memcpy below, so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_render_page);

void BM_memcpy_frame(benchmark::State& state) {
    // The baseline copies a frame of 32-bit pixels of the same size; DoNotOptimize and
    // ClobberMemory keep the copy from being optimised away.
    std::vector<uint32_t> from(640 * 480, 0xFF00FF00u), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_memcpy_frame);

}  // namespace

BENCHMARK_MAIN();
