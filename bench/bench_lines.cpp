// Line drawing against its floor: a bare loop that only accumulates the minor value in
// single precision and stores a byte per pixel. Ratios matter here, not absolute times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "screen/core/lines.hpp"
#include "screen/core/page.hpp"
#include "screen/headless/headless.hpp"

namespace {

struct diagram_line { float x1, y1, x2, y2; };

// Lines of the 4-pole, 24-slot diagram that lie on the page: coil sides, end connections,
// risers, commutator edges.
const std::vector<diagram_line> typical_lines = {
    {87, 270, 87, 170},   {87, 170, 157, 120},  {177, 320, 127, 270}, {177, 320, 177, 340},
    {87, 340, 726, 340},  {87, 360, 726, 360},  {197, 340, 197, 360}, {107, 170, 107, 174.761902f},
    {157, 120, 160.333328f, 122.380951f},       {177, 320, 179.380951f, 317.619049f},
};

void fresh_page() {
    fresh_screen_layer();
    set_screen_mode(12, 0, 0, 0, 0, 1);
}

int64_t pixels_of(const diagram_line& l) {
    // Clipped at x = 639 for the commutator edges; the rest lies inside the page.
    const float x2 = std::fmin(l.x2, 639.0f);
    const int64_t dx = std::llrint(std::fabs(x2 - l.x1)), dy = std::llrint(std::fabs(l.y2 - l.y1));
    return (dx > dy ? dx : dy) + 1;
}

void BM_draw_line_typical(benchmark::State& state) {
    fresh_page();
    int64_t pixels = 0;
    for (const auto& l : typical_lines) pixels += pixels_of(l);
    for (auto _ : state) {
        for (const auto& l : typical_lines) draw_line(l.x1, l.y1, l.x2, l.y2, 0, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_draw_line_typical);

// The floor: the same pixels, each one a single-precision addition, a rounding and a store.
void BM_bare_pixel_loop(benchmark::State& state) {
    fresh_page();
    uint8_t* pixels = page().pixels;
    int64_t total = 0;
    for (const auto& l : typical_lines) total += pixels_of(l);
    for (auto _ : state) {
        for (const auto& l : typical_lines) {
            const int64_t n = pixels_of(l);
            const bool x_major = std::fabs(std::fmin(l.x2, 639.0f) - l.x1) > std::fabs(l.y2 - l.y1);
            float v = x_major ? l.y1 : l.x1;
            const float inc = 0.25f;
            int32_t major = static_cast<int32_t>(x_major ? l.x1 : l.y1);
            for (int64_t i = 0; i < n; ++i) {
                const int32_t minor = static_cast<int32_t>(v + 0.5f);
                const int32_t x = x_major ? major : minor, y = x_major ? minor : major;
                pixel_store(pixels + 640 * (y % 480) + (x % 640), 15);
                v += inc;
                ++major;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_bare_pixel_loop);

// Lines of the coil loops that lie wholly outside the page cost only their tests.
void BM_draw_line_off_page(benchmark::State& state) {
    fresh_page();
    const diagram_line off[] = {{-193, 270, -193, 170}, {-193, 170, -123, 120}, {1047, 270, 1047, 170},
                                {1117, 120, 1120.3f, 122.4f}, {700, 500, 900, 600}, {-10, -20, -30, -40}};
    for (auto _ : state) {
        for (const auto& l : off) draw_line(l.x1, l.y1, l.x2, l.y2, 0, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = benchmark::Counter(6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_draw_line_off_page);

// One pixel: a line whose two ends round to the same pixel.
void BM_draw_line_one_pixel(benchmark::State& state) {
    fresh_page();
    for (auto _ : state) {
        draw_line(5.4f, 7.6f, 4.6f, 8.4f, 0, 0, 0, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_draw_line_one_pixel);

}  // namespace

BENCHMARK_MAIN();
