/*
 * Turns what the window system reports into decisions on window size, picture placement and
 * presentation, all kept in one display_state. The backend feeds it reports through size_reported,
 * new frame sizes through note_picture and timer ticks through correction_tick, and at a redraw
 * asks carry_out_presentation, shape_correction and place_picture what to do. While
 * correction_under_way is set, neither shape corrections nor presentation changes happen; only a
 * size report or correction_patience_ticks ticks clear it.
 */
#include "screen/core/display_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

float ratio_of(int32_t w, int32_t h) { return static_cast<float>(w) / static_cast<float>(h); }

// The side is formed from the single-precision ratio but in double, then cut toward
// zero: in float, 800 / 1.3333334 would round up to exactly 600 before the cut.
int32_t width_for(int32_t h, float ratio) {
    return std::max<int32_t>(1, static_cast<int32_t>(std::trunc(static_cast<double>(h) * static_cast<double>(ratio))));
}
int32_t height_for(int32_t w, float ratio) {
    return std::max<int32_t>(1, static_cast<int32_t>(std::trunc(static_cast<double>(w) / static_cast<double>(ratio))));
}

// The largest size within the limits: with the ratio kept (scaling) the side that
// overshoots more is set to its limit and the other follows from the ratio.
size2 within_limits(const display_state& s, size2 n, bool keep_ratio) {
    // Width is tried first: with limits 1000 by 500 and ratio 1.6, a full width of 1000 needs a
    // height of 624, which is too tall, so the height is set to 500 and the width becomes 800.
    if (!beyond_limits(s, n.w, n.h)) return n;
    if (!keep_ratio) return size2{std::min(n.w, s.max_w), std::min(n.h, s.max_h)};
    size2 r{s.max_w, height_for(s.max_w, s.picture_ratio)};
    if (r.h > s.max_h) r = size2{std::min(s.max_w, width_for(s.max_h, s.picture_ratio)), s.max_h};
    return r;
}

}  // namespace

// A zero or negative limit becomes 1, so every size check has a positive bound.
void set_size_limits(display_state& s, int32_t max_w, int32_t max_h) {
    s.max_w = std::max<int32_t>(1, max_w);
    s.max_h = std::max<int32_t>(1, max_h);
}

bool beyond_limits(const display_state& s, int32_t w, int32_t h) { return w > s.max_w || h > s.max_h; }

void note_picture(display_state& s, int32_t w, int32_t h) {
    // Zero or negative sizes are ignored, so picture_ratio never divides by zero and keeps its
    // last value.
    if (w <= 0 || h <= 0) return;
    s.picture_w = w;
    s.picture_h = h;
    s.picture_ratio = ratio_of(w, h);
}

bool size_reported(display_state& s, int32_t w, int32_t h) {
    // Any report ends the wait, even one that changes nothing.
    s.correction_under_way = false;
    s.correction_ticks = 0;
    if (w == s.window_w && h == s.window_h) return false;
    // The previous size lets shape_correction tell which side the user dragged.
    s.previous_w = s.window_w;
    s.previous_h = s.window_h;
    s.window_w = w;
    s.window_h = h;
    return true;
}

void resize_requested(display_state& s, size2 target) {
    // No report follows a re-size to the size the window already has; waiting for one
    // would hold every later correction and presentation change.
    if (target.w == s.window_w && target.h == s.window_h) return;
    s.correction_under_way = true;
    s.correction_ticks = 0;
}

void correction_tick(display_state& s) {
    if (!s.correction_under_way) return;
    // Once the patience runs out, corrections and presentation changes resume as if a report had
    // come.
    if (++s.correction_ticks >= correction_patience_ticks) {
        s.correction_under_way = false;
        s.correction_ticks = 0;
    }
}

bool shape_correction(display_state& s, int32_t scaling, bool resizing_allowed, size2& out) {
    if (s.current != presentation::window || s.change_requested || s.correction_under_way) return false;
    if (s.window_w <= 0 || s.window_h <= 0) return false;  // minimised: nothing to shape

    const bool picture_changed = s.picture_w != s.checked_picture_w || s.picture_h != s.checked_picture_h;
    s.checked_picture_w = s.picture_w;
    s.checked_picture_h = s.picture_h;
    const size2 window{s.window_w, s.window_h};
    const size2 picture = within_limits(s, size2{s.picture_w, s.picture_h}, false);

    // A window already at the picture size needs no further return attempts.
    if (window.w == picture.w && window.h == picture.h) s.return_attempts = 0;

    size2 n = window;
    const float window_ratio = ratio_of(s.window_w, s.window_h);
    if (s.return_attempts > 0) {
        --s.return_attempts;
        n = picture;  // back from full screen: the picture size, asked again
    } else if (scaling != 0 && window_ratio != s.last_correction_ratio && window_ratio != s.picture_ratio) {
        const int32_t dw = std::abs(s.window_w - s.previous_w);
        const int32_t dh = std::abs(s.window_h - s.previous_h);
        bool keep_height;
        if (dh == 0)
            keep_height = false;  // also when neither side changed
        else if (dw == 0)
            keep_height = true;
        else
            keep_height = dh >= dw;  // the side that moved more stays; a tie keeps the height
        if (keep_height)
            n.w = width_for(s.window_h, s.picture_ratio);
        else
            n.h = height_for(s.window_w, s.picture_ratio);
        n = within_limits(s, n, true);
        s.last_correction_ratio = ratio_of(n.w, n.h);
    } else if ((s.window_w != s.picture_w || s.window_h != s.picture_h) && (!resizing_allowed || picture_changed)) {
        n = picture;
    } else if (beyond_limits(s, window.w, window.h)) {
        // Already of the picture's shape, or left alone by the rules, yet too large to draw.
        n = within_limits(s, window, scaling != 0);
        s.last_correction_ratio = ratio_of(n.w, n.h);
    }
    if (n.w == window.w && n.h == window.h) return false;  // the cut already fits
    // The request is marked before returning, so later redraws wait for its report.
    resize_requested(s, n);
    out = n;
    return true;
}

placement place_picture(const display_state& s, int32_t scaling, int32_t area_w, int32_t area_h) {
    // An area exactly the picture's size is drawn 1:1 and unsmoothed in every presentation.
    if (area_w == s.picture_w && area_h == s.picture_h) return {0, 0, area_w, area_h, false};
    switch (s.current) {
    case presentation::window:
        // Without scaling, the picture sits unscaled at the top left; with scaling it fills the
        // window, smoothed only when scaling is 2.
        if (scaling == 0) return {0, 0, s.picture_w, s.picture_h, false};
        return {0, 0, area_w, area_h, scaling == 2};
    case presentation::full_stretched:
        return {0, 0, area_w, area_h, s.full_screen_smoothing};
    case presentation::full_ratio_kept:
        if (area_w <= 0 || area_h <= 0) return {0, 0, area_w, area_h, s.full_screen_smoothing};
        // A wider area keeps the full height and centres the picture across it: 1920x1080 at ratio
        // 1.6 gives w = 1728 and x = 960 - 864 = 96.
        if (ratio_of(area_w, area_h) > s.picture_ratio) {
            const int32_t w = std::min(area_w, width_for(area_h, s.picture_ratio));
            return {area_w / 2 - w / 2, 0, w, area_h, s.full_screen_smoothing};
        } else {
            const int32_t h = std::min(area_h, height_for(area_w, s.picture_ratio));
            return {0, area_h / 2 - h / 2, area_w, h, s.full_screen_smoothing};
        }
    }
    // Reached only for a value outside the three presentations.
    return {0, 0, area_w, area_h, false};
}

void step_presentation(display_state& s) {
    // Stepping starts from a pending request, so several presses before a redraw chain together.
    const presentation target = s.change_requested ? s.requested : s.current;
    presentation next = target;
    switch (target) {
    case presentation::window:
        // The cycle is window, stretched, stretched smoothed, ratio kept, ratio kept smoothed,
        // then back to window.
        next = presentation::full_stretched;
        s.full_screen_smoothing = false;
        break;
    case presentation::full_stretched:
        if (!s.full_screen_smoothing) {
            s.full_screen_smoothing = true;
        } else {
            next = presentation::full_ratio_kept;
            s.full_screen_smoothing = false;
        }
        break;
    case presentation::full_ratio_kept:
        if (!s.full_screen_smoothing)
            s.full_screen_smoothing = true;
        else
            next = presentation::window;
        break;
    }
    s.requested = next;
    // A step that only toggles smoothing leaves the presentation equal to current, so nothing is
    // requested and the smoothing takes effect at once.
    s.change_requested = next != s.current;
}

window_change carry_out_presentation(display_state& s) {
    // A pending request waits until no correction is under way, so a presentation switch never
    // overlaps a resize still awaiting its report.
    if (!s.change_requested || s.correction_under_way) return window_change::none;
    const presentation from = s.current;
    s.current = s.requested;
    s.change_requested = false;
    if (from == presentation::window) return window_change::enter_full_screen;
    if (s.current == presentation::window) {
        // Arms the return attempts that shape_correction uses to ask for the picture size again.
        s.return_attempts = return_attempts_after_full_screen;
        return window_change::leave_full_screen;
    }
    // Between the two full-screen presentations only the placement changes.
    return window_change::change_placement;
}
