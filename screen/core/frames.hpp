#pragma once
// Display frames: the only hand-over of pictures between the housekeeping thread
// (which renders the page into frames) and the window thread (which shows them).
#include <atomic>
#include <cstdint>
#include <vector>

#include "screen/core/page.hpp"

enum frame_state : int32_t { frame_free = 0, frame_filling = 1, frame_ready = 2, frame_showing = 3 };

struct frame_slot {
    std::atomic<int32_t> state{frame_free};
    std::atomic<uint64_t> serial{0};
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row from the top
};

struct frame_slots {
    frame_slot slot[3];
    std::atomic<uint64_t> next_serial{1};

    // Housekeeping side: a free slot, else the ready slot with the oldest serial; marked filling.
    // Returns nullptr only if no slot can be taken (cannot happen with three slots).
    frame_slot* begin_fill();
    void end_fill(frame_slot* s);  // marks it ready with a new serial
    // Window side: the newest ready frame newer than last_serial, marked showing, the
    // previously shown and older ready ones freed; nullptr when there is none newer.
    frame_slot* take_newest(uint64_t last_serial);
    void reset();

    // Housekeeping side: whether the page differs from what the last frame was made of,
    // and the page noted as made. A page that has not changed needs no new frame, which
    // spares the window an upload and a redraw of the same picture 30 times a second.
    bool page_changed(const image_record& p);

private:
    const image_record* seen_page = nullptr;
    uint64_t seen_version = 0;
};
extern frame_slots frames;

// Turns the page into 32-bit colours through its palette.
void render_page(const image_record& p, frame_slot& out);
