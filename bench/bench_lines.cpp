// Line drawing against its floor: a bare loop over the same pixels that does only the
// single-precision accumulation of the minor value and the byte store. Only the ratios of
// one run mean anything on a shared machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "screen/core/lines.hpp"
#include "screen/core/page.hpp"
#include "screen/headless/headless.hpp"

namespace {

struct diagram_line { float x1, y1, x2, y2; };

// Lines of the 4-pole, 24-slot diagram that lie on the page, none of them clipped:
// coil sides, end connections, risers, segment dividers and dashes.
const std::vector<diagram_line> typical_lines = {
    {87, 270, 87, 170},   {87, 170, 157, 120},  {177, 320, 127, 270}, {177, 320, 177, 340},
    {87, 340, 639, 340},  {87, 360, 639, 360},  {197, 340, 197, 360}, {107, 170, 107, 174.761902f},
    {157, 120, 160.333328f, 122.380951f},       {177, 320, 179.380951f, 317.619049f},
    {327, 100, 327, 110}, {447, 100, 447, 390}, {607, 170, 639, 147}, {17, 320, 0, 303},
};

// The rasteriser's own walk of a line, as plain numbers for the bare loop.
struct walk { bool x_major; int32_t major, step, count; float minor, inc; };

walk walk_of(const diagram_line& l) {
    const int32_t x1 = static_cast<int32_t>(std::nearbyint(l.x1)), y1 = static_cast<int32_t>(std::nearbyint(l.y1));
    const int32_t x2 = static_cast<int32_t>(std::nearbyint(l.x2)), y2 = static_cast<int32_t>(std::nearbyint(l.y2));
    const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx > dy)
        return {true, x1, x2 >= x1 ? 1 : -1, dx + 1, static_cast<float>(y1), static_cast<float>(y2 - y1) / dx};
    return {false, y1, y2 >= y1 ? 1 : -1, dy + 1, static_cast<float>(x1), dy ? static_cast<float>(x2 - x1) / dy : 0.0f};
}

int64_t total_pixels() {
    int64_t n = 0;
    for (const auto& l : typical_lines) n += walk_of(l).count;
    return n;
}

void fresh_page() {
    fresh_screen_layer();
    set_screen_mode(12, 0, 0, 0, 0, 1);
}

void BM_draw_line_typical(benchmark::State& state) {
    fresh_page();
    for (auto _ : state) {
        for (const auto& l : typical_lines) draw_line(l.x1, l.y1, l.x2, l.y2, 0, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(total_pixels()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_draw_line_typical);

// The floor: the same pixels, each a single-precision addition, a rounding and a byte store.
void BM_bare_pixel_loop(benchmark::State& state) {
    fresh_page();
    uint8_t* pixels = page().pixels;
    std::vector<walk> walks;
    for (const auto& l : typical_lines) walks.push_back(walk_of(l));
    for (auto _ : state) {
        for (const walk& w : walks) {
            float v = w.minor;
            int32_t major = w.major;
            for (int32_t i = 0; i < w.count; ++i) {
                const int32_t minor = static_cast<int32_t>(v + 0.5f);
                const int32_t index = w.x_major ? 640 * minor + major : 640 * major + minor;
                pixel_store(pixels + index, 15);
                v += w.inc;
                major += w.step;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(total_pixels()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_bare_pixel_loop);

// Lines of the coil loops that lie wholly outside the page cost only their tests.
const diagram_line off_page[] = {{-193, 270, -193, 170}, {-193, 170, -123, 120}, {1047, 270, 1047, 170},
                                 {1117, 120, 1120.3f, 122.4f}, {700, 500, 900, 600}, {-10, -20, -30, -40},
                                 {-103, 320, -83, 340}, {1137, 320, 1137, 340}};

void BM_draw_line_off_page(benchmark::State& state) {
    fresh_page();
    for (auto _ : state) {
        for (const auto& l : off_page) draw_line(l.x1, l.y1, l.x2, l.y2, 0, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = benchmark::Counter(8, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_draw_line_off_page);

}  // namespace

BENCHMARK_MAIN();
