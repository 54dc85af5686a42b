#pragma once
// Pure rules of the window display: the shape correction, the placement and smoothing,
// the presentation steps. The window backend feeds them what the window system reports
// and carries out what they decide; nothing here touches a window.
#include <cstdint>

enum class presentation { window, full_stretched, full_ratio_kept };

struct size2 { int32_t w, h; };

struct display_state {
    presentation current = presentation::window;
    bool full_screen_smoothing = false;
    bool change_requested = false;
    presentation requested = presentation::window;
    int32_t window_w = 640, window_h = 400;
    int32_t previous_w = 640, previous_h = 400;
    int32_t picture_w = 640, picture_h = 400;
    float picture_ratio = 1.6f;
    float last_correction_ratio = 1.6f;
    // Set while the window system has not yet reported the size we asked for (and
    // until its first report at start-up).
    bool correction_under_way = true;
    // Picture size at the last shape check: a change since then is still "new" even
    // when checks were skipped while a correction was under way.
    int32_t checked_picture_w = 640, checked_picture_h = 400;
    // Timer ticks spent waiting for the report of a correction (see correction_tick).
    int32_t correction_ticks = 0;
    // Back from full screen the window must take the picture size; a window system that
    // puts back the size the window had before full screen gets it asked again, a few
    // times at most.
    int32_t return_attempts = 0;
    // The largest window the display can take (the X protocol's 32767, the graphics
    // driver's largest viewport and texture): a larger one cannot be drawn.
    int32_t max_w = 32767, max_h = 32767;
};

// The display's limits on the window size.
void set_size_limits(display_state& s, int32_t max_w, int32_t max_h);
// True when a window (or screen) of w by h cannot be drawn: nothing must be drawn into it.
bool beyond_limits(const display_state& s, int32_t w, int32_t h);

// A window system that ignores a resize (a window manager may) must not freeze the
// display: after this many redraw-timer ticks without a report the wait is given up.
inline constexpr int32_t correction_patience_ticks = 60;
// How often the picture size is asked for after leaving full screen (see return_attempts).
inline constexpr int32_t return_attempts_after_full_screen = 3;

// The newest frame's size becomes the picture size and ratio.
void note_picture(display_state& s, int32_t w, int32_t h);

// A size report of the window system: any correction under way is over. A report of
// the size the window already has changes no size (returns false); otherwise the current
// size becomes the previous one.
bool size_reported(display_state& s, int32_t w, int32_t h);

// The backend is about to re-size the window (a correction, entering or leaving full
// screen): a correction is under way until the next report, unless the size is the same.
void resize_requested(display_state& s, size2 target);

// One tick of the redraw timer: gives up waiting for a report that never comes.
void correction_tick(display_state& s);

// Window shape at a redraw (window presentation, nothing requested, no correction
// under way). Returns true with the new size when the window must be re-sized, and
// then has already called resize_requested. A size beyond the limits is always brought
// within them, keeping the picture ratio as closely as they allow when scaling.
bool shape_correction(display_state& s, int32_t scaling, bool resizing_allowed, size2& out);

struct placement {
    int32_t x, y, w, h;  // where the picture is drawn, in window pixels from the top left
    bool smooth;
};
// Where and how the picture is drawn in an area (the window, or the screen in full
// screen) of area_w by area_h pixels. Pixels outside the placement are black.
placement place_picture(const display_state& s, int32_t scaling, int32_t area_w, int32_t area_h);

// Alt+Enter: the next presentation and smoothing. Smoothing changes at once; a new
// presentation is only requested (several presses before a redraw add up).
void step_presentation(display_state& s);

enum class window_change { none, enter_full_screen, change_placement, leave_full_screen };
// At a redraw: carries out the requested presentation unless a correction is under way,
// and says what the window must do for it.
window_change carry_out_presentation(display_state& s);
