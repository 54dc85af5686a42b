// The window's shape correction, the placement of the picture and the Alt+Enter steps.
#include <gtest/gtest.h>

#include "screen/core/display_rules.hpp"
#include "screen/headless/headless.hpp"

namespace {

class DisplayRules : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen_layer(); }

    // The state of a window that has taken the 640x480 picture: opened at 640x400,
    // reported once, re-sized to the first 640x480 frame, reported again.
    static display_state settled_640x480() {
        display_state s;
        size_reported(s, 640, 400);
        note_picture(s, 640, 480);
        size2 n{};
        EXPECT_TRUE(shape_correction(s, 2, true, n));
        size_reported(s, n.w, n.h);
        return s;
    }
};

TEST_F(DisplayRules, StartWindowTakesTheFirst640x480Frame) {
    for (int scaling : {0, 2}) {
        SCOPED_TRACE(scaling);
        display_state s;
        size2 n{};
        // Before the window system's first report nothing is corrected.
        note_picture(s, 640, 480);
        EXPECT_FALSE(shape_correction(s, scaling, true, n));
        size_reported(s, 640, 400);
        // The 640x400 window has the ratio of the last correction (1.6): rule 2 applies.
        ASSERT_TRUE(shape_correction(s, scaling, true, n));
        EXPECT_EQ(n.w, 640);
        EXPECT_EQ(n.h, 480);
        EXPECT_TRUE(s.correction_under_way);
        EXPECT_FALSE(shape_correction(s, scaling, true, n)) << "waits for the report";
        size_reported(s, 640, 480);
        EXPECT_FALSE(shape_correction(s, scaling, true, n));
        EXPECT_EQ(s.picture_ratio, 1.3333334f);
    }
}

TEST_F(DisplayRules, StartPageKeepsThe640x400Window) {
    display_state s;
    size2 n{};
    size_reported(s, 640, 400);
    note_picture(s, 640, 400);
    EXPECT_FALSE(shape_correction(s, 2, true, n));
    EXPECT_FALSE(shape_correction(s, 0, false, n));
}

TEST_F(DisplayRules, UserResizeIsCorrectedToFourByThree) {
    struct row { int w, h, want_w, want_h; };
    const row rows[] = {
        {640, 600, 800, 600},  // width unchanged: height kept
        {800, 480, 800, 599},  // height unchanged: 800 / 1.3333334 is cut to 599
        {900, 700, 900, 674},  // both changed, the width more: the width is kept
        {700, 540, 720, 540},  // both by 60: a tie keeps the height
        {660, 700, 933, 700},  // both changed, the height more
        {320, 480, 320, 239},
        {1920, 1080, 1920, 1439},  // the width moved more
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        display_state s = settled_640x480();
        ASSERT_TRUE(size_reported(s, r.w, r.h));
        size2 n{};
        ASSERT_TRUE(shape_correction(s, 2, true, n));
        EXPECT_EQ(n.w, r.want_w);
        EXPECT_EQ(n.h, r.want_h);
        EXPECT_EQ(s.last_correction_ratio, static_cast<float>(r.want_w) / static_cast<float>(r.want_h));
        // The report of the corrected size settles it: no second correction, even with
        // the ratio off by the pixel lost in the cut.
        size_reported(s, n.w, n.h);
        EXPECT_FALSE(shape_correction(s, 2, true, n));
        EXPECT_FALSE(shape_correction(s, 2, true, n));
    }
}

TEST_F(DisplayRules, SizesBeyondTheDisplayLimitsAreBroughtWithinThem) {
    // The limits of the machine's driver: 16384 a side. A correction that would pass them
    // keeps the 4:3 shape as closely as they allow; a window already of that shape but
    // too large is shrunk too.
    struct row { int w, h, scaling, want_w, want_h; };
    const row rows[] = {
        {100, 32767, 2, 16384, 12287},    // height kept: 43689 wide would pass the limit
        {640, 30000, 2, 16384, 12287},    // width unchanged: the height stays, then the limit
        {20000, 480, 2, 16384, 12287},    // height unchanged: 20000 x 15000 first
        {40000, 30000, 2, 16384, 12287},  // already 4:3
        {30000, 200, 0, 16384, 200},      // no scaling: each side on its own
        {16384, 12287, 2, 0, 0},          // within the limits: left alone
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " scaling " << r.scaling);
        display_state s = settled_640x480();
        set_size_limits(s, 16384, 16384);
        EXPECT_EQ(beyond_limits(s, r.w, r.h), r.want_w != 0);
        size_reported(s, r.w, r.h);
        size2 n{};
        if (r.want_w == 0) {
            EXPECT_FALSE(shape_correction(s, r.scaling, true, n));
            continue;
        }
        ASSERT_TRUE(shape_correction(s, r.scaling, true, n));
        EXPECT_EQ(n.w, r.want_w);
        EXPECT_EQ(n.h, r.want_h);
        EXPECT_FALSE(beyond_limits(s, n.w, n.h));
        size_reported(s, n.w, n.h);
        EXPECT_FALSE(shape_correction(s, r.scaling, true, n)) << "settled";
    }
}

TEST_F(DisplayRules, NeitherSideChangedComputesTheHeight) {
    display_state s;
    size_reported(s, 640, 400);
    s.previous_w = s.window_w = 1000;
    s.previous_h = s.window_h = 1000;
    note_picture(s, 640, 480);
    s.checked_picture_w = 640;
    s.checked_picture_h = 480;
    size2 n{};
    ASSERT_TRUE(shape_correction(s, 1, true, n));
    EXPECT_EQ(n.w, 1000);
    EXPECT_EQ(n.h, 749);
}

TEST_F(DisplayRules, ScalingAndResizingSwitches) {
    size2 n{};
    {
        // Scaling 0 leaves a user's size alone while resizing is allowed.
        display_state s = settled_640x480();
        size_reported(s, 700, 500);
        EXPECT_FALSE(shape_correction(s, 0, true, n));
    }
    {
        // With resizing forbidden the window goes back to the picture size.
        display_state s = settled_640x480();
        size_reported(s, 700, 500);
        ASSERT_TRUE(shape_correction(s, 0, false, n));
        EXPECT_EQ(n.w, 640);
        EXPECT_EQ(n.h, 480);
    }
    {
        // Nothing is shaped outside the window presentation or while a change waits.
        display_state s = settled_640x480();
        step_presentation(s);
        size_reported(s, 700, 500);
        EXPECT_FALSE(shape_correction(s, 2, true, n));
        EXPECT_EQ(carry_out_presentation(s), window_change::enter_full_screen);
        EXPECT_FALSE(shape_correction(s, 2, true, n));
    }
}

TEST_F(DisplayRules, CutThatAlreadyFitsAsksNoResize) {
    // 801x600: the width moved more and stays; 801 / 1.3333334 is cut to 600, the size the
    // window has. No resize, so no report will come: nothing may wait for one.
    display_state s = settled_640x480();
    size_reported(s, 801, 600);
    size2 n{};
    EXPECT_FALSE(shape_correction(s, 2, true, n));
    EXPECT_FALSE(s.correction_under_way);
    EXPECT_EQ(s.last_correction_ratio, 801.0f / 600.0f);
    step_presentation(s);
    EXPECT_EQ(carry_out_presentation(s), window_change::enter_full_screen);
}

TEST_F(DisplayRules, ReportThatNeverComesIsGivenUp) {
    display_state s = settled_640x480();
    size_reported(s, 640, 600);
    size2 n{};
    ASSERT_TRUE(shape_correction(s, 2, true, n));
    step_presentation(s);
    for (int i = 0; i + 1 < correction_patience_ticks; ++i) correction_tick(s);
    EXPECT_EQ(carry_out_presentation(s), window_change::none);
    correction_tick(s);
    EXPECT_EQ(carry_out_presentation(s), window_change::enter_full_screen);
}

TEST_F(DisplayRules, PictureChangeSurvivesSkippedChecks) {
    display_state s = settled_640x480();
    size_reported(s, 640, 600);
    size2 n{};
    ASSERT_TRUE(shape_correction(s, 0, false, n));  // back to 640x480, report pending
    note_picture(s, 320, 200);
    EXPECT_FALSE(shape_correction(s, 0, true, n));
    size_reported(s, 640, 480);
    ASSERT_TRUE(shape_correction(s, 0, true, n));
    EXPECT_EQ(n.w, 320);
    EXPECT_EQ(n.h, 200);
}

TEST_F(DisplayRules, Placement) {
    struct row {
        presentation p;
        bool fs_smoothing;
        int scaling, area_w, area_h;
        placement want;
    };
    const row rows[] = {
        {presentation::window, false, 2, 640, 480, {0, 0, 640, 480, false}},  // exact size: 1:1
        {presentation::window, false, 0, 800, 600, {0, 0, 640, 480, false}},
        {presentation::window, false, 1, 800, 600, {0, 0, 800, 600, false}},
        {presentation::window, false, 2, 800, 600, {0, 0, 800, 600, true}},
        {presentation::window, false, 2, 800, 599, {0, 0, 800, 599, true}},
        {presentation::full_stretched, false, 2, 1920, 1080, {0, 0, 1920, 1080, false}},
        {presentation::full_stretched, true, 0, 1920, 1080, {0, 0, 1920, 1080, true}},
        {presentation::full_stretched, true, 2, 640, 480, {0, 0, 640, 480, false}},
        {presentation::full_ratio_kept, false, 2, 1920, 1080, {240, 0, 1440, 1080, false}},
        {presentation::full_ratio_kept, true, 2, 1920, 1080, {240, 0, 1440, 1080, true}},
        {presentation::full_ratio_kept, false, 2, 1280, 1024, {0, 33, 1280, 959, false}},
        {presentation::full_ratio_kept, false, 2, 1024, 768, {0, 1, 1024, 767, false}},  // equal ratios: the cut
        {presentation::full_ratio_kept, false, 2, 1281, 1025, {0, 32, 1281, 960, false}},
        {presentation::full_ratio_kept, false, 2, 1921, 1081, {240, 0, 1441, 1081, false}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(r.p) << " smoothing " << r.fs_smoothing << " scaling "
                                        << r.scaling << " " << r.area_w << "x" << r.area_h);
        display_state s;
        note_picture(s, 640, 480);
        s.current = r.p;
        s.full_screen_smoothing = r.fs_smoothing;
        const placement got = place_picture(s, r.scaling, r.area_w, r.area_h);
        EXPECT_EQ(got.x, r.want.x);
        EXPECT_EQ(got.y, r.want.y);
        EXPECT_EQ(got.w, r.want.w);
        EXPECT_EQ(got.h, r.want.h);
        EXPECT_EQ(got.smooth, r.want.smooth);
    }
}

TEST_F(DisplayRules, AltEnterStepsAndComesBack) {
    struct step { presentation p; bool smoothing; window_change change; };
    const step steps[] = {
        {presentation::full_stretched, false, window_change::enter_full_screen},
        {presentation::full_stretched, true, window_change::none},
        {presentation::full_ratio_kept, false, window_change::change_placement},
        {presentation::full_ratio_kept, true, window_change::none},
        {presentation::window, true, window_change::leave_full_screen},
    };
    display_state s = settled_640x480();
    for (int round = 0; round < 2; ++round) {
        for (const step& st : steps) {
            SCOPED_TRACE(testing::Message() << "round " << round << " to " << static_cast<int>(st.p));
            step_presentation(s);
            EXPECT_EQ(s.full_screen_smoothing, st.smoothing);
            EXPECT_EQ(carry_out_presentation(s), st.change);
            EXPECT_EQ(s.current, st.p);
            EXPECT_FALSE(s.change_requested);
        }
    }
}

TEST_F(DisplayRules, BackFromFullScreenTheWindowTakesThePictureSize) {
    // A window system without a window manager puts back the size the window had before
    // full screen (here the user's 800x600); the picture size is asked for again.
    display_state s = settled_640x480();
    size_reported(s, 640, 600);
    size2 n{};
    ASSERT_TRUE(shape_correction(s, 2, true, n));
    size_reported(s, 800, 600);
    for (int i = 0; i < 4; ++i) step_presentation(s);
    ASSERT_EQ(carry_out_presentation(s), window_change::enter_full_screen);
    size_reported(s, 1920, 1080);
    step_presentation(s);
    ASSERT_EQ(carry_out_presentation(s), window_change::leave_full_screen);
    resize_requested(s, size2{640, 480});
    size_reported(s, 800, 600);  // the window system's own idea of the way back
    ASSERT_TRUE(shape_correction(s, 2, true, n));
    EXPECT_EQ(n.w, 640);
    EXPECT_EQ(n.h, 480);
    size_reported(s, 640, 480);
    EXPECT_FALSE(shape_correction(s, 2, true, n));
    EXPECT_EQ(s.return_attempts, 0);

    // A window system that never gives that size is asked a few times, not for ever.
    ASSERT_EQ((step_presentation(s), carry_out_presentation(s)), window_change::enter_full_screen);
    for (int i = 0; i < 4; ++i) step_presentation(s);
    ASSERT_EQ(carry_out_presentation(s), window_change::leave_full_screen);
    int asked = 0;
    for (int i = 0; i < 10; ++i) {
        size_reported(s, 800 + i, 600);
        if (shape_correction(s, 0, true, n)) ++asked;
    }
    EXPECT_EQ(asked, return_attempts_after_full_screen);
}

TEST_F(DisplayRules, PressesBeforeARedrawAddUp) {
    display_state s = settled_640x480();
    for (int i = 0; i < 5; ++i) step_presentation(s);
    EXPECT_FALSE(s.change_requested);
    EXPECT_EQ(carry_out_presentation(s), window_change::none);
    EXPECT_EQ(s.current, presentation::window);

    for (int i = 0; i < 3; ++i) step_presentation(s);
    EXPECT_TRUE(s.change_requested);
    EXPECT_EQ(s.requested, presentation::full_ratio_kept);
    EXPECT_FALSE(s.full_screen_smoothing);
    EXPECT_EQ(carry_out_presentation(s), window_change::enter_full_screen);
    EXPECT_EQ(s.current, presentation::full_ratio_kept);
}

TEST_F(DisplayRules, PresentationWaitsForACorrection) {
    display_state s = settled_640x480();
    size_reported(s, 640, 600);
    size2 n{};
    ASSERT_TRUE(shape_correction(s, 2, true, n));
    step_presentation(s);
    EXPECT_EQ(carry_out_presentation(s), window_change::none);
    EXPECT_TRUE(s.change_requested);
    size_reported(s, n.w, n.h);
    EXPECT_EQ(carry_out_presentation(s), window_change::enter_full_screen);
}

}  // namespace
