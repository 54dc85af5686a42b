// The message box: a small fixed-size dialog of plain Xlib on a connection of its own,
// so the program thread can ask a question while the window thread goes on drawing.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/core/events.hpp"
#include "screen/glut/x11_keys.hpp"
#include "screen/glut/x11_side.hpp"

namespace {

// Layout in pixels: the gap at every edge and between text and buttons, each button's size, the
// space between Yes and No, and the narrowest the box may be.
constexpr int margin = 16;
constexpr int button_w = 80;
constexpr int button_h = 26;
constexpr int button_gap = 12;
constexpr int min_width = 300;

struct button {
    const char* label;
    box_answer answer;
    int x, y;
    // The test is half-open, so with x = 110 a click at 110 is inside and one at 190 (110 + 80) is
    // not.
    bool hit(int px, int py) const { return px >= x && px < x + button_w && py >= y && py < y + button_h; }
};

// Splits on '\n' and drops every '\r', so "a\r\nb" gives "a" and "b". The vector starts with one
// empty line, so empty text still yields one line, and a trailing newline adds an empty last line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Owns the window, GC and font of one box on a display it is given. The constructor lays out and
// creates the window, run blocks until an answer, and the destructor frees everything, so the
// display must outlive the object.
class dialog {
public:
    dialog(Display* d, const std::string& caption, const std::string& text, box_buttons kind)
        : d_(d), lines_(split_lines(text)), yes_no_(kind == box_buttons::yes_no) {
        const int screen = DefaultScreen(d_);
        font_ = XLoadQueryFont(d_, "fixed");
        // A font loaded here is freed with XFreeFont, while the fallback below is only queried
        // metrics, freed with XFreeFontInfo; this flag tells the destructor which one applies.
        font_loaded_ = font_ != nullptr;
        // Without "fixed", the metrics of the server's default font, which a new GC uses.
        if (!font_) font_ = XQueryFont(d_, XGContextFromGC(DefaultGC(d_, screen)));
        const int line_h = font_ ? font_->ascent + font_->descent : 13;
        int text_w = 0;
        for (const std::string& l : lines_) text_w = std::max(text_w, width_of(l));
        const int buttons_w = yes_no_ ? 2 * button_w + button_gap : button_w;
        // Takes the largest of the minimum, the widest line and the button row, each with a margin
        // on both sides: a 500-pixel line gives 532, a short one 300.
        width_ = std::max({min_width, text_w + 2 * margin, buttons_w + 2 * margin});
        // Stacks margin, text, margin, button row and margin: three lines of 13 pixels give 16 +
        // 39 + 16 + 26 + 16 = 113.
        height_ = margin + static_cast<int>(lines_.size()) * line_h + margin + button_h + margin;
        line_h_ = line_h;

        // With width 300 and Yes/No (172 wide), bx is 64; by puts the buttons one margin above the
        // bottom edge.
        const int bx = (width_ - buttons_w) / 2, by = height_ - margin - button_h;
        if (yes_no_) {
            buttons_.push_back({"Yes", box_answer::yes, bx, by});
            buttons_.push_back({"No", box_answer::no, bx + button_w + button_gap, by});
        } else {
            buttons_.push_back({"OK", box_answer::ok, bx, by});
        }

        const Window root = RootWindow(d_, screen);
        // Centred on the screen and clamped to 0, so a box larger than the screen starts at its
        // corner.
        const int x = std::max(0, (DisplayWidth(d_, screen) - width_) / 2);
        const int y = std::max(0, (DisplayHeight(d_, screen) - height_) / 2);
        win_ = XCreateSimpleWindow(d_, root, x, y, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 1,
                                   BlackPixel(d_, screen), WhitePixel(d_, screen));
        XStoreName(d_, win_, caption.c_str());
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            // Equal minimum and maximum sizes ask the window manager for a box that cannot be
            // resized, which keeps the layout above valid.
            hints->flags = USPosition | USSize | PMinSize | PMaxSize;
            hints->x = x;
            hints->y = y;
            hints->width = hints->min_width = hints->max_width = width_;
            hints->height = hints->min_height = hints->max_height = height_;
            XSetWMNormalHints(d_, win_, hints);
            XFree(hints);
        }
        // Made transient for the program's window only once that window exists, so the window
        // manager keeps the box over it.
        if (const unsigned long owner = main_window_id.load()) XSetTransientForHint(d_, win_, static_cast<Window>(owner));
        const Atom type = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(d_, win_, XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        const Atom states[2] = {XInternAtom(d_, "_NET_WM_STATE_MODAL", False),
                                XInternAtom(d_, "_NET_WM_STATE_ABOVE", False)};
        XChangeProperty(d_, win_, XInternAtom(d_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states), 2);
        // With WM_DELETE_WINDOW the close button sends a ClientMessage, which run treats as
        // cancel.
        delete_atom_ = XInternAtom(d_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(d_, win_, &delete_atom_, 1);
        XSelectInput(d_, win_, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);

        gc_ = XCreateGC(d_, win_, 0, nullptr);
        XSetForeground(d_, gc_, BlackPixel(d_, screen));
        XSetBackground(d_, gc_, WhitePixel(d_, screen));
        // Only a loaded font is set on the GC; otherwise it keeps the server default whose metrics
        // were queried.
        if (font_loaded_) XSetFont(d_, gc_, font_->fid);
        black_ = BlackPixel(d_, screen);
        white_ = WhitePixel(d_, screen);
    }

    ~dialog() {
        XFreeGC(d_, gc_);
        XDestroyWindow(d_, win_);
        if (font_loaded_)
            XFreeFont(d_, font_);
        else if (font_)
            XFreeFontInfo(nullptr, font_, 1);
    }

    // Shows the box and runs its own event loop until a key, a click or the close button gives an
    // answer, or until the process is ending. Cancel is No for a yes/no box and OK otherwise, and
    // an ending process also yields it.
    box_answer run() {
        Window previous_focus = None;
        int previous_revert = RevertToParent;
        XGetInputFocus(d_, &previous_focus, &previous_revert);
        XMapRaised(d_, win_);
        XFlush(d_);
        const box_answer cancel = yes_no_ ? box_answer::no : box_answer::ok;
        box_answer answer = cancel;
        for (bool done = false; !done;) {
            // Pending events are checked first, so that with no events the stop flags are still
            // tested every 50 ms; XNextEvent alone could block without limit.
            if (XPending(d_) == 0) {
                // The process may be ending (the window closed, Ctrl+Break): the box must
                // not hold it. A critical box stands on the housekeeping thread, which would
                // only carry out the close or the end after the box.
                if (stop_requested.load() || close_requested.load() || end_requested.load()) break;
                pollfd p{ConnectionNumber(d_), POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(d_, &e);
            switch (e.type) {
            case MapNotify:
                // Focus can only go to a viewable window, so it is taken on MapNotify rather than
                // right after XMapRaised.
                XSetInputFocus(d_, win_, RevertToParent, CurrentTime);
                break;
            case Expose:
                // Only the last Expose of a series redraws, since draw repaints the whole window
                // anyway.
                if (e.xexpose.count == 0) draw();
                break;
            case KeyPress: {
                KeySym sym = NoSymbol;
                char buffer[8];
                XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
                // The box has the keyboard, so Ctrl+Break comes here: it ends the program
                // as it does in the window, whichever thread waits on the box.
                if (is_break(key_press_of(sym, e.xkey.state))) {
                    end_requested.store(1);
                    answer = cancel;
                    done = true;
                } else if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_space) {
                    // Enter, keypad Enter and Space choose the button that has the focus ring.
                    answer = buttons_[focused_].answer;
                    done = true;
                } else if (sym == XK_Escape) {
                    answer = cancel;
                    done = true;
                } else if (yes_no_ && (sym == XK_y || sym == XK_Y)) {
                    answer = box_answer::yes;
                    done = true;
                } else if (yes_no_ && (sym == XK_n || sym == XK_N)) {
                    answer = box_answer::no;
                    done = true;
                } else if (!yes_no_ && (sym == XK_o || sym == XK_O)) {
                    answer = box_answer::ok;
                    done = true;
                } else if (sym == XK_Tab || sym == XK_ISO_Left_Tab || sym == XK_Left || sym == XK_Right) {
                    // Each of these keys moves to the next button and wraps, so with one button
                    // the focus stays on OK.
                    focused_ = (focused_ + 1) % buttons_.size();
                    draw();
                }
                break;
            }
            case ButtonPress:
                // A press only remembers the button it landed on; the answer comes on a release
                // over that same button, so dragging off a button drops the click.
                pressed_ = -1;
                for (size_t i = 0; i < buttons_.size(); ++i)
                    if (buttons_[i].hit(e.xbutton.x, e.xbutton.y)) pressed_ = static_cast<int>(i);
                break;
            case ButtonRelease:
                if (pressed_ >= 0 && buttons_[pressed_].hit(e.xbutton.x, e.xbutton.y)) {
                    answer = buttons_[pressed_].answer;
                    done = true;
                }
                pressed_ = -1;
                break;
            case ClientMessage:
                if (static_cast<Atom>(e.xclient.data.l[0]) == delete_atom_) {
                    answer = cancel;
                    done = true;
                }
                break;
            default:
                break;
            }
        }
        XUnmapWindow(d_, win_);
        // Back to whoever had the keyboard; if that window is gone the error is forgiven.
        if (previous_focus != None) XSetInputFocus(d_, previous_focus, previous_revert, CurrentTime);
        // XSync waits until the unmap and the focus change reach the server, so any error from
        // them arrives while the connection is still open.
        XSync(d_, False);
        return answer;
    }

private:
    int width_of(const std::string& s) const {
        // Without font metrics each character counts as 6 pixels.
        if (!font_) return 6 * static_cast<int>(s.size());
        return XTextWidth(font_, s.data(), static_cast<int>(s.size()));
    }

    // Repaints everything: a white background, the text lines one line height apart, then each
    // button's outline, a second inner outline on the focused one, and its centred label.
    void draw() {
        XSetForeground(d_, gc_, white_);
        XFillRectangle(d_, win_, gc_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        XSetForeground(d_, gc_, black_);
        const int ascent = font_ ? font_->ascent : 10;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const std::string& l = lines_[i];
            XDrawString(d_, win_, gc_, margin, margin + static_cast<int>(i) * line_h_ + ascent, l.data(),
                        static_cast<int>(l.size()));
        }
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const button& b = buttons_[i];
            XDrawRectangle(d_, win_, gc_, b.x, b.y, button_w - 1, button_h - 1);
            if (i == focused_) XDrawRectangle(d_, win_, gc_, b.x + 2, b.y + 2, button_w - 5, button_h - 5);
            const std::string label = b.label;
            const int tx = b.x + (button_w - width_of(label)) / 2;
            // Centres the baseline: with ascent 10 and descent 3 in a 26-pixel button it lands at
            // b.y + (26 + 10 - 3) / 2 = b.y + 16.
            const int ty = b.y + (button_h + ascent - (font_ ? font_->descent : 3)) / 2;
            XDrawString(d_, win_, gc_, tx, ty, label.data(), static_cast<int>(label.size()));
        }
        XFlush(d_);
    }

    Display* d_;
    std::vector<std::string> lines_;
    bool yes_no_;
    XFontStruct* font_ = nullptr;
    bool font_loaded_ = false;
    int width_ = 0, height_ = 0, line_h_ = 13;
    std::vector<button> buttons_;
    size_t focused_ = 0;
    int pressed_ = -1;
    Window win_ = 0;
    GC gc_ = nullptr;
    Atom delete_atom_ = None;
    unsigned long black_ = 0, white_ = 1;
};

}  // namespace

// Opens a connection for this box alone, so it can be called from any thread without touching
// another thread's connection.
box_answer x11_message_box(const std::string& caption, const std::string& text, box_buttons buttons) {
    Display* d = open_own_connection();
    if (!d) {
        // Without a display there is nobody to ask: say it where it can be read, go on.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        // With no display, the answer is the default button's: OK for an OK box, Yes otherwise.
        return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
    }
    box_answer answer;
    {
        dialog box(d, caption, text, buttons);
        answer = box.run();
    }
    close_own_connection(d);
    return answer;
}
