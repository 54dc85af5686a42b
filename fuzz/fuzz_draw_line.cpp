// Random end points (NaN, infinities and huge values among them) and random view ports:
// no pixel outside the view port is ever written, and the graphics cursor always ends on
// the second end point as passed.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "screen/core/lines.hpp"
#include "screen/core/page.hpp"
#include "screen/core/view_port.hpp"
#include "screen/headless/headless.hpp"

namespace {
bool started = false;

float float_from(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    if (!started) {
        fresh_screen_layer();
        set_screen_mode(12, 0, 0, 0, 0, 1);
        started = true;
    }
    image_record& p = page();
    // A fresh page for every input, without the cost of a new screen layer.
    std::memset(p.pixels, 0, 640u * 480u);  // no renderer runs here
    p.view_x1 = 0, p.view_y1 = 0, p.view_x2 = 639, p.view_y2 = 479;
    p.view_offset_x = p.view_offset_y = 0;
    p.coordinate_mode = 0;

    const float x1 = float_from(data), y1 = float_from(data + 4), x2 = float_from(data + 8), y2 = float_from(data + 12);
    if (size >= 24) {
        // An optional view port from the next 8 bytes, each corner wrapped onto the page.
        const int32_t vx1 = (data[16] | data[17] << 8) % 640, vy1 = (data[18] | data[19] << 8) % 480;
        const int32_t vx2 = (data[20] | data[21] << 8) % 640, vy2 = (data[22] | data[23] << 8) % 480;
        set_view_port(vx1, vy1, vx2, vy2, 0, 0, 1);
    }
    draw_line(x1, y1, x2, y2, 0, 0, 0, 1);

    if (!same_bits(p.cursor_x, x2) || !same_bits(p.cursor_y, y2)) std::abort();
    static const uint8_t zeros[640] = {};
    for (int32_t y = 0; y < 480; ++y) {
        const uint8_t* row = p.pixels + 640 * y;
        if (y < p.view_y1 || y > p.view_y2) {
            if (std::memcmp(row, zeros, 640) != 0) std::abort();
        } else if (std::memcmp(row, zeros, p.view_x1) != 0 ||
                   std::memcmp(row + p.view_x2 + 1, zeros, 639 - p.view_x2) != 0) {
            std::abort();
        }
    }
    return 0;
}
