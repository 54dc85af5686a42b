#include "screen/core/frames.hpp"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "render_page unpacks pixel words low byte first");

frame_slots frames;

// Ownership of a slot's pixels passes with its state: the housekeeping thread writes them
// only while the slot is filling, the window thread reads them only while it is showing.
// Every state change that hands a slot over is a release, every taking an acquire.

frame_slot* frame_slots::begin_fill() {
    // The window thread may take or free a slot between our look and our claim; a failed
    // claim only means another look. It never blocks: with three slots, one showing and
    // none filling, at least one is free or ready.
    for (int round = 0; round < 8; ++round) {
        for (auto& s : slot) {
            int32_t expected = frame_free;
            if (s.state.load(std::memory_order_relaxed) == frame_free &&
                s.state.compare_exchange_strong(expected, frame_filling, std::memory_order_acquire))
                return &s;
        }
        frame_slot* oldest = nullptr;
        uint64_t oldest_serial = 0;
        for (auto& s : slot) {
            if (s.state.load(std::memory_order_relaxed) != frame_ready) continue;
            const uint64_t serial = s.serial.load(std::memory_order_relaxed);
            if (!oldest || serial < oldest_serial) {
                oldest = &s;
                oldest_serial = serial;
            }
        }
        if (oldest) {
            int32_t expected = frame_ready;
            if (oldest->state.compare_exchange_strong(expected, frame_filling, std::memory_order_acquire))
                return oldest;
        }
    }
    return nullptr;
}

void frame_slots::end_fill(frame_slot* s) {
    s->serial.store(next_serial.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
    s->state.store(frame_ready, std::memory_order_release);
}

frame_slot* frame_slots::take_newest(uint64_t last_serial) {
    for (int round = 0; round < 8; ++round) {
        frame_slot* newest = nullptr;
        uint64_t newest_serial = last_serial;
        for (auto& s : slot) {
            if (s.state.load(std::memory_order_acquire) != frame_ready) continue;
            const uint64_t serial = s.serial.load(std::memory_order_relaxed);
            if (serial > newest_serial) {
                newest = &s;
                newest_serial = serial;
            }
        }
        if (!newest) return nullptr;
        int32_t expected = frame_ready;
        if (!newest->state.compare_exchange_strong(expected, frame_showing, std::memory_order_acq_rel)) continue;
        const uint64_t shown = newest->serial.load(std::memory_order_relaxed);
        for (auto& s : slot) {
            if (&s == newest) continue;
            int32_t showing = frame_showing;
            if (s.state.compare_exchange_strong(showing, frame_free, std::memory_order_release)) continue;
            // An older ready frame will never be shown; hand it back to the renderer.
            if (s.serial.load(std::memory_order_relaxed) < shown) {
                int32_t ready = frame_ready;
                s.state.compare_exchange_strong(ready, frame_free, std::memory_order_acq_rel);
            }
        }
        return newest;
    }
    return nullptr;
}

bool frame_slots::page_changed(const image_record& p) {
    // The version is read before the page is rendered: a write that lands during the
    // rendering moves it on again, and the next pass renders once more.
    const uint64_t version = page_version.load(std::memory_order_acquire);
    const bool changed = seen_page != &p || version != seen_version;
    seen_page = &p;
    seen_version = version;
    return changed;
}

void frame_slots::reset() {
    seen_page = nullptr;
    seen_version = 0;
    for (auto& s : slot) {
        s.state.store(frame_free);
        s.serial.store(0);
        s.width = 0;
        s.height = 0;
        s.pixels.clear();
    }
    next_serial.store(1);
}

void render_page(const image_record& p, frame_slot& out) {
    const size_t n = static_cast<size_t>(p.width) * p.height;
    out.width = p.width;
    out.height = p.height;
    out.pixels.resize(n);
    if (n == 0 || !p.pixels) return;

    uint32_t colours[256];
    std::memcpy(colours, p.palette.data(), sizeof colours);
    uint32_t* dst = out.pixels.data();
    const uint8_t* src = p.pixels;
    size_t i = 0;

    // The program thread writes the page while we read it; each read is a relaxed atomic
    // load, eight pixels at a time once the source is word-aligned.
    constexpr size_t word_align = std::atomic_ref<uint64_t>::required_alignment;
    while (i < n && reinterpret_cast<uintptr_t>(src + i) % word_align != 0) {
        dst[i] = colours[pixel_load(src + i)];
        ++i;
    }
    for (; i + 8 <= n; i += 8) {
        const uint64_t w =
            std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(src + i)))
                .load(std::memory_order_relaxed);
        dst[i + 0] = colours[w & 0xFF];
        dst[i + 1] = colours[(w >> 8) & 0xFF];
        dst[i + 2] = colours[(w >> 16) & 0xFF];
        dst[i + 3] = colours[(w >> 24) & 0xFF];
        dst[i + 4] = colours[(w >> 32) & 0xFF];
        dst[i + 5] = colours[(w >> 40) & 0xFF];
        dst[i + 6] = colours[(w >> 48) & 0xFF];
        dst[i + 7] = colours[(w >> 56) & 0xFF];
    }
    for (; i < n; ++i) dst[i] = colours[pixel_load(src + i)];
}
