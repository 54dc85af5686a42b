// The program's one window: freeglut on the process's first thread. It shows the newest
// display frame, keeps the window at the picture's shape, steps through the full-screen
// presentations and hands key presses to the screen core.
#include <GL/glew.h>
// glew.h first: it must come before any other OpenGL header.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "screen/core/display_rules.hpp"
#include "screen/core/events.hpp"
#include "screen/core/frames.hpp"
#include "screen/core/one_end.hpp"
#include "screen/glut/glut_window.hpp"
#include "screen/glut/lost_display.hpp"
#include "screen/glut/x11_side.hpp"

namespace {

// Written by other threads, read by the window thread at its next redraw.
std::atomic<int32_t> presentation_steps_asked{0};
std::atomic<bool> title_dirty{false};

// Everything below belongs to the window thread.
bool closed = false;
display_state display;
bool size_news = false;
bool smoothing_shown = false;
frame_slot* fresh_frame = nullptr;
uint64_t shown_serial = 0;
GLuint texture = 0;
int texture_w = 0, texture_h = 0;
int shown_w = 0, shown_h = 0;
std::vector<uint32_t> staging;
int saved_x = 0, saved_y = 0;
bool key_watch_on = false;
int ticks = 0;

constexpr int first_redraw_ms = 8;
constexpr int redraw_interval_ms = 12;
constexpr int redraw_rest_ms = 4;
// About once a second: what the server sends every client comes rarely and in small events.
constexpr int witness_reading_ticks = 64;

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// One texture update per new frame. The frame goes in with one more column and row
// repeating its last ones, so linear filtering at the right and bottom edges blends
// only picture pixels. The texture is a power of two in size: plain OpenGL 1.1 wants it.
void upload(const frame_slot& f) {
    const int w = f.width, h = f.height;
    if (w <= 0 || h <= 0 || f.pixels.size() < static_cast<size_t>(w) * h) return;
    const int pw = w + 1, ph = h + 1;
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (power_of_two_at_least(pw) != texture_w || power_of_two_at_least(ph) != texture_h) {
        texture_w = power_of_two_at_least(pw);
        texture_h = power_of_two_at_least(ph);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, texture_w, texture_h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    staging.resize(static_cast<size_t>(pw) * ph);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = f.pixels.data() + static_cast<size_t>(y) * w;
        uint32_t* dst = staging.data() + static_cast<size_t>(y) * pw;
        std::copy(src, src + w, dst);
        dst[w] = src[w - 1];
    }
    std::copy(staging.data() + static_cast<size_t>(h - 1) * pw, staging.data() + static_cast<size_t>(h) * pw,
              staging.data() + static_cast<size_t>(h) * pw);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // 0xAARRGGBB words lie in memory as B, G, R, A.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_BGRA, GL_UNSIGNED_BYTE, staging.data());
    shown_w = w;
    shown_h = h;
}

void draw() {
    const int ww = display.window_w, wh = display.window_h;
    // Too large to draw into: the correction under way brings it within the limits. The
    // driver would fail on it, and the X error would end the process.
    // Before the first size report only freeglut knows the size asked for (-geometry).
    if (beyond_limits(display, ww, wh) || beyond_limits(display, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT)))
        return;
    glViewport(0, 0, ww, wh);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, ww, wh, 0, -1, 1);  // window pixels, y down, like the page
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (shown_w > 0) {
        const placement p = place_picture(display, scaling_mode.load(), ww, wh);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        const GLint filter = p.smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        const float u = static_cast<float>(shown_w) / static_cast<float>(texture_w);
        const float v = static_cast<float>(shown_h) / static_cast<float>(texture_h);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2i(p.x, p.y);
        glTexCoord2f(u, 0);
        glVertex2i(p.x + p.w, p.y);
        glTexCoord2f(u, v);
        glVertex2i(p.x + p.w, p.y + p.h);
        glTexCoord2f(0, v);
        glVertex2i(p.x, p.y + p.h);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    glutSwapBuffers();
}

void enter_full_screen() {
    // Without a window manager freeglut moves the window by minus its position on the way
    // to full screen; only a window at (0, 0) lands on the screen.
    saved_x = glutGet(GLUT_WINDOW_X);
    saved_y = glutGet(GLUT_WINDOW_Y);
    glutPositionWindow(0, 0);
    glutFullScreen();
    resize_requested(display, size2{glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)});
}

void leave_full_screen() {
    glutLeaveFullScreen();
    glutReshapeWindow(display.picture_w, display.picture_h);
    glutPositionWindow(saved_x, saved_y);
    resize_requested(display, size2{display.picture_w, display.picture_h});
}

void on_display() {
    if (closed) return;
    if (fresh_frame) {
        note_picture(display, fresh_frame->width, fresh_frame->height);
        upload(*fresh_frame);
        fresh_frame = nullptr;
    }
    size2 corrected{};
    if (shape_correction(display, scaling_mode.load(), resizing_allowed.load() != 0, corrected))
        glutReshapeWindow(corrected.w, corrected.h);
    switch (carry_out_presentation(display)) {
    case window_change::enter_full_screen: enter_full_screen(); break;
    case window_change::leave_full_screen: leave_full_screen(); break;
    case window_change::change_placement:
    case window_change::none: break;
    }
    smoothing_shown = display.full_screen_smoothing;
    size_news = false;
    draw();
}

void on_reshape(int w, int h) {
    if (closed) return;
    size_reported(display, w, h);
    size_news = true;
}

void apply_title() {
    const std::string t = window_title();
    glutSetWindowTitle(t.empty() ? "Untitled" : t.c_str());
}

void redraw_timer(int) {
    // freeglut destroys a closed window at once, yet its timers may still fire.
    if (closed || glutGetWindow() == 0) return;
    if (key_watch_on) key_watch_poll();
    if (++ticks == witness_reading_ticks) {
        ticks = 0;
        drop_witness_events();
    }
    correction_tick(display);
    if (title_dirty.exchange(false)) apply_title();
    for (int32_t n = presentation_steps_asked.exchange(0); n > 0; --n) step_presentation(display);
    if (frame_slot* f = frames.take_newest(shown_serial)) {
        fresh_frame = f;
        shown_serial = f->serial.load();
    }
    if (fresh_frame || size_news || display.change_requested || display.full_screen_smoothing != smoothing_shown)
        glutPostRedisplay();
    std::this_thread::sleep_for(std::chrono::milliseconds(redraw_rest_ms));
    glutTimerFunc(redraw_interval_ms, redraw_timer, 0);
}

void on_close() {
    // The process ends on the housekeeping thread, once the program thread has stopped.
    close_requested.store(1);
    closed = true;
    key_watch_on = false;
    key_watch_close();
    main_window_id.store(0);
}

// Keys come from our own connection to the window, in the order they were pressed; freeglut
// only tells us early that one is there.
void on_keyboard(unsigned char, int, int) {
    if (key_watch_on) key_watch_poll();
}

void on_special(int, int, int) {
    if (key_watch_on) key_watch_poll();
}

// A failure at start-up: one line on standard error and exit code 1, unless another end is
// under way. Other threads are running: exit() would tear down what they still use.
[[noreturn]] void fail_to_start(const char* format, va_list args) {
    begin_the_end(1);
    std::fputs("winding-diagram: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    std::fflush(nullptr);
    _exit(1);
}

[[noreturn]] __attribute__((format(printf, 1, 2))) void fail_to_start(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fail_to_start(format, args);
}

void on_glut_error(const char* format, va_list args) {
    // freeglut fails too when the display goes away under it ("failed to open display",
    // "Unable to create OpenGL 1.0 context"): that is said as the lost display.
    end_if_display_lost();
    fail_to_start(format, args);
}

// freeglut's own words for a missing display name only the display; say what is wrong.
// The connection stays open for the rest of the process as the witness of the display
// (a lost display from then on ends the program as such). Closed, it could also be the
// server's last client, and a server that resets then drops the connections that come next.
void require_display(int argc, char** argv) {
    const char* name = nullptr;  // freeglut's -display option, else DISPLAY
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-display") == 0) name = argv[i + 1];
    if (Display* d = XOpenDisplay(name)) {
        keep_display_witness(d);
        return;
    }
    const char* tried = name ? name : std::getenv("DISPLAY");
    if (!tried || !*tried) fail_to_start("no X display could be opened: DISPLAY is not set");
    fail_to_start("no X display could be opened at \"%s\"", tried);
}

class glut_screen_host final : public process_host {
public:
    box_answer message_box(const std::string& caption, const std::string& text, box_buttons buttons) override {
        return x11_message_box(caption, text, buttons);
    }
    void presentation_step() override { presentation_steps_asked.fetch_add(1); }
    void title_changed() override { title_dirty.store(true); }
};
glut_screen_host the_host;

}  // namespace

screen_host& glut_host() { return the_host; }

void prepare_window_system() {
    XInitThreads();
    install_x11_error_handler();
    guard_faults_of_lost_display();
    // A write to a connection whose server has gone would otherwise end the process by
    // SIGPIPE, silently, before Xlib could report the broken connection.
    signal(SIGPIPE, SIG_IGN);
}

void run_window(int& argc, char** argv) {
    require_display(argc, argv);
    glutInitErrorFunc(on_glut_error);
    // Size and place first, so that a -geometry option given to freeglut still wins.
    // Without a window manager an unplaced window lands at (-1, -1).
    glutInitWindowSize(640, 400);
    glutInitWindowPosition(0, 0);
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    // A window opened larger than the graphics driver can draw breaks its drawing for
    // good, even once re-sized; the driver's own limits are known only once the window
    // exists, so the size asked for (-geometry) is capped by what every driver takes.
    constexpr int first_size_max = 16384;
    glutInitWindowSize(std::min(glutGet(GLUT_INIT_WINDOW_WIDTH), first_size_max),
                       std::min(glutGet(GLUT_INIT_WINDOW_HEIGHT), first_size_max));
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE))
        fail_to_start("no RGBA, double-buffered display mode with a depth buffer");
    title_dirty.store(false);
    const std::string title = window_title();
    glutCreateWindow(title.empty() ? "Untitled" : title.c_str());
    main_window_id.store(static_cast<unsigned long>(glXGetCurrentDrawable()));

    const GLenum glew = glewInit();
    if (glew != GLEW_OK)
        x11_message_box("Alert", reinterpret_cast<const char*>(glewGetErrorString(glew)), box_buttons::ok);

    GLint viewport_max[2] = {0, 0}, texture_max = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport_max);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_max);
    constexpr GLint x_max = 32767;  // window sizes and image requests are 16-bit signed in places
    const auto limit = [&](GLint viewport) {
        const auto known = [](GLint v) { return v > 0 ? v : x_max; };  // 0: the driver did not say
        return std::min({x_max, known(viewport), known(texture_max)});
    };
    set_size_limits(display, limit(viewport_max[0]), limit(viewport_max[1]));

    key_watch_on = key_watch_open(main_window_id.load());
    if (!key_watch_on)
        std::fputs("winding-diagram: no second connection to the X display: keys cannot be read\n", stderr);
    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutCloseFunc(on_close);
    glutTimerFunc(first_redraw_ms, redraw_timer, 0);
    glutMainLoop();

    // freeglut returns once the closed window is gone; the housekeeping thread ends the
    // process as soon as the program thread has stopped.
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(16));
}
