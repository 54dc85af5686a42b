/*
 * Runs the screen layer with a host that never opens a window. Key presses come from a script fed
 * into the key buffer, message boxes take queued answers, and sleeps may only yield. Where the
 * program would never return, the host throws headless_unwind, which run_until_stopped catches.
 * run_headless resets everything, runs the routine on its own thread, and waits for it to stop or
 * time out. It then copies the page, palette, cursor, variables and what the host recorded into a
 * result, which can be written as PNG or PPM.
 */
#include "screen/headless/headless.hpp"

#include <png.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "screen/core/entry.hpp"
#include "screen/core/errors.hpp"
#include "screen/core/events.hpp"
#include "screen/core/frames.hpp"
#include "screen/core/keyboard.hpp"
#include "screen/core/lines.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"

namespace {

// Thrown where the program would never come back: it unwinds the thread to the entry
// that run_until_stopped set up. Deliberately not a std::exception, so that nothing on
// the way catches it by accident.
struct headless_unwind {
    // How the program thread stopped, handed back as run_until_stopped's result.
    headless_exit how;
};

class headless_host final : public screen_host {
public:
    // Set up before the program thread starts; afterwards only that thread reads them.
    std::string script;
    // Index of the next script byte to feed; script.size() - fed is the count never fed.
    size_t fed = 0;
    bool script_active = false;
    bool trace_events = false;
    bool real_sleeps = false;

    // The plain fields are cleared without the lock, which relies on no program thread running
    // yet. The guarded ones are cleared under it.
    void reset() {
        script.clear();
        fed = 0;
        script_active = false;
        trace_events = false;
        real_sleeps = false;
        std::lock_guard<std::mutex> guard(lock);
        answers.clear();
        next_answer = 0;
        seen = headless_seen{};
        sleeps.store(0);
        presentation_steps.store(0);
        title_changes.store(0);
    }

    void set_answers(std::vector<box_answer> a) {
        std::lock_guard<std::mutex> guard(lock);
        answers = std::move(a);
        next_answer = 0;
    }

    headless_seen record() {
        std::lock_guard<std::mutex> guard(lock);
        headless_seen r = seen;
        r.sleeps = sleeps.load();
        r.presentation_steps = presentation_steps.load();
        r.title_changes = title_changes.load();
        return r;
    }

    box_answer message_box(const std::string& caption, const std::string& text, box_buttons buttons) override {
        std::lock_guard<std::mutex> guard(lock);
        seen.boxes.push_back(shown_box{caption, text, buttons});
        // Queued answers are used in order. Once they run out, each box gets its default, OK or
        // Yes.
        if (next_answer < answers.size()) return answers[next_answer++];
        return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
    }

    void sleep_ms(int ms) override {
        sleeps.fetch_add(1);
        // Unless real_sleeps is set a sleep only yields, so a routine that waits runs at full
        // speed; the counter still records every call.
        if (real_sleeps && ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        else
            std::this_thread::yield();
    }

    // Keys are typed as fast as the buffer takes them; none is lost.
    void before_poll() override {
        // Feeds bytes until the buffer refuses one, which stays unfed and is tried again on the
        // next poll. A byte that stores no key is skipped.
        while (fed < script.size()) {
            const bios_key k = key_for_byte(static_cast<uint8_t>(script[fed]));
            if (k.stored && !key_buffer.push(k.character, k.scan)) break;
            ++fed;
        }
    }

    void no_key_waiting() override {
        // With the script used up, a routine asking for a missing key ends the run here instead of
        // waiting forever. Outside run_headless, script_active is false and this does nothing.
        if (script_active && fed == script.size()) throw headless_unwind{headless_exit::waiting_for_key};
    }

    [[noreturn]] void park_program_thread() override { throw headless_unwind{headless_exit::parked}; }

    [[noreturn]] void end_process(int code) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            seen.exit_code = code;
        }
        // The code is recorded before unwinding, so headless_record can report it after the thread
        // has left.
        throw headless_unwind{headless_exit::process_ended};
    }

    void on_event_check(int statement) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            seen.event_trace.push_back(statement);
        }
        // Setting the flag again after each check makes the routine test events at every
        // statement, so every check lands in the trace.
        if (trace_events) event_pending.store(1);
    }

    void presentation_step() override { presentation_steps.fetch_add(1); }
    void title_changed() override { title_changes.fetch_add(1); }

private:
    std::mutex lock;
    std::vector<box_answer> answers;
    size_t next_answer = 0;
    headless_seen seen;
    std::atomic<long> sleeps{0};
    std::atomic<int> presentation_steps{0};
    std::atomic<int> title_changes{0};
};

headless_host the_host;

uint32_t colour_of(const headless_result& r, uint8_t index) {
    // An index past the palette gives black.
    return index < r.palette.size() ? r.palette[index] : 0;
}

std::vector<uint8_t> page_rgb(const headless_result& r) {
    std::vector<uint8_t> rgb(static_cast<size_t>(r.width) * r.height * 3);
    // Packs each pixel's 0xRRGGBB colour into three bytes, red first. The bound on rgb stops at
    // width × height pixels even if the pixel vector is longer.
    for (size_t i = 0; i < r.pixels.size() && i * 3 < rgb.size(); ++i) {
        const uint32_t c = colour_of(r, r.pixels[i]);
        rgb[i * 3 + 0] = static_cast<uint8_t>(c >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(c);
    }
    return rgb;
}

}  // namespace

void fresh_screen_layer() {
    the_host.reset();
    set_host(&the_host);
    render_hold.store(0);
    renderer_running.store(false);
    reset_text_store();
    reset_screen_page();
    clear_pending_error();
    reset_events();
    frames.reset();
    for (auto& t : input_types) t = 0;
    for (auto& t : input_targets) t = nullptr;
    draw_line_observer = nullptr;
    vars = winding_variables{};
}

headless_exit run_until_stopped(const std::function<void()>& f) {
    try {
        f();
    } catch (const headless_unwind& u) {
        return u.how;
    }
    return headless_exit::returned;
}

bios_key key_for_byte(uint8_t byte) {
    const bios_key plain = translate_character_key(byte, 0);
    if (plain.stored) return plain;
    // Delete (127) has no plain key, so it is typed as Ctrl+Backspace.
    if (byte == 127) return translate_character_key(8, mod_ctrl);
    static constexpr char ctrl_keys[] = "2abcdefghijklmnopqrstuvwxyz[\\]6-";  // for codes 0 to 31
    static_assert(sizeof ctrl_keys - 1 == 32);
    // Codes 0 to 31 index the table: byte 1 gives 'a', so Ctrl+A, and byte 27 gives '[', so
    // Ctrl+[. Any other byte without a plain key returns the unstored plain result.
    return byte < 32 ? translate_character_key(static_cast<uint8_t>(ctrl_keys[byte]), mod_ctrl) : plain;
}

headless_seen headless_record() { return the_host.record(); }

void set_headless_box_answers(std::vector<box_answer> answers) { the_host.set_answers(std::move(answers)); }

headless_result run_headless(const headless_options& options) {
    fresh_screen_layer();
    the_host.script = options.keys;
    the_host.script_active = true;
    the_host.trace_events = options.trace_events;
    the_host.real_sleeps = options.real_sleeps;
    the_host.set_answers(options.box_answers);
    if (options.trace_events) event_pending.store(1);

    // With no routine given, the program's winding_main runs.
    const std::function<void()> routine = options.routine ? options.routine : [] { winding_main(); };

    std::mutex done_lock;
    std::condition_variable done_signal;
    bool done = false;
    headless_exit how = headless_exit::returned;
    std::exception_ptr failure;

    // Every exception is caught on the program thread and rethrown on the caller's thread after
    // the join, because one escaping a std::thread would terminate the process.
    std::thread program_thread([&] {
        headless_exit h = headless_exit::returned;
        std::exception_ptr e;
        try {
            h = run_until_stopped(routine);
        } catch (...) {
            e = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(done_lock);
        how = h;
        failure = e;
        done = true;
        done_signal.notify_all();
    });

    bool timed_out = false;
    {
        std::unique_lock<std::mutex> guard(done_lock);
        // The predicate covers spurious wakeups and a routine that finished before the wait began;
        // wait_for is false only when done is still false at the timeout.
        if (!done_signal.wait_for(guard, std::chrono::milliseconds(options.timeout_ms), [&] { return done; })) {
            // The routine stops at its next event test or entry, as it would at the window's close.
            timed_out = true;
            // stop_requested tells the routine to stop, and event_pending makes its next event
            // test look at that flag.
            stop_requested.store(1);
            event_pending.store(1);
        }
    }
    // Joined even after a timeout, so this waits until the routine reaches its next event test or
    // entry.
    program_thread.join();
    if (failure) std::rethrow_exception(failure);

    headless_result r;
    if (timed_out)
        r.stop = headless_stop::timed_out;
    else
        switch (how) {
            case headless_exit::waiting_for_key: r.stop = headless_stop::waiting_for_key; break;
            case headless_exit::process_ended: r.stop = headless_stop::program_ended; break;
            case headless_exit::parked:
                // A park counts as the program's end when end_requested was set, and as a plain
                // stop otherwise.
                r.stop = end_requested.load() ? headless_stop::program_ended : headless_stop::stopped;
                break;
            case headless_exit::returned: r.stop = headless_stop::returned; break;
        }

    const image_record& p = page();
    r.width = p.width;
    r.height = p.height;
    r.pixels.resize(static_cast<size_t>(p.width) * p.height);
    // Copies only when the page has pixels; otherwise every index stays 0.
    if (p.pixels && !r.pixels.empty()) pixels_copy(r.pixels.data(), p.pixels, r.pixels.size());
    // Takes the first 16 palette entries, so the page palette must hold at least that many.
    r.palette.assign(p.palette.begin(), p.palette.begin() + 16);
    r.text_row = p.text_row;
    r.text_column = p.text_column;
    r.held_line_end = p.held_line_end != 0;
    r.vars = vars;
    const headless_seen seen = the_host.record();
    r.event_trace = seen.event_trace;
    r.boxes = seen.boxes;
    r.keys_left = the_host.script.size() - the_host.fed;
    // Afterwards no_key_waiting no longer unwinds, so later calls outside run_headless are not
    // ended by the used-up script.
    the_host.script_active = false;
    return r;
}

std::string unescape_keys(const std::string& keys) {
    std::string out;
    for (size_t i = 0; i < keys.size(); ++i) {
        const char c = keys[i];
        // A recognised escape becomes one byte and skips its letter, so backslash and r give 13. A
        // lone backslash at the end is kept as it is.
        if (c == '\\' && i + 1 < keys.size()) {
            const char e = keys[i + 1];
            const char key = e == 'r' ? '\r' : e == 'b' ? '\b' : e == 't' ? '\t' : e == '\\' ? '\\' : 0;
            if (key) {
                out.push_back(key);
                ++i;
                continue;
            }
        }
        out.push_back(c);  // a backslash before anything else is the backslash key itself
    }
    return out;
}

bool write_page_png(const headless_result& r, const std::string& path) {
    // An empty page writes no file and reports failure.
    if (r.width <= 0 || r.height <= 0) return false;
    const std::vector<uint8_t> rgb = page_rgb(r);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(r.width);
    image.height = static_cast<png_uint_32>(r.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng use the packed row size, width × 3 bytes.
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool write_page_ppm(const headless_result& r, const std::string& path) {
    if (r.width <= 0 || r.height <= 0) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::vector<uint8_t> rgb = page_rgb(r);
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", r.width, r.height) > 0;
    ok = ok && std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    // fclose always runs, and its failure also fails the write, because buffered bytes may be lost
    // there.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}
