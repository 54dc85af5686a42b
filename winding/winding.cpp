// The winding diagram routine: one statement per line, its number in the event test
// after it, in the order the program runs them.
#include "winding/winding.hpp"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fpu_control.h>

#include "screen/screen.hpp"
#include "winding/number_model.hpp"

namespace {

// The event test after a statement: one read of the flag, the check only when it is set.
inline void after(int32_t statement) {
    if (event_pending.load(std::memory_order_relaxed) != 0) check_events(statement);
}

// A stored variable widened, exactly, for evaluation with the 64-bit significand.
inline ext wide(float f) { return f; }

// 2k, formed as k + k.
inline ext two_k() { return wide(vars.coil_index) + vars.coil_index; }
// The x of slot position u: the product with the slot pitch first, then the origin.
inline ext slot_x(ext u) { return vars.origin_x + u * vars.slot_pitch_px; }
// A height measured down from the picture's vertical reference.
inline ext y0_plus(ext dy) { return vars.origin_y + dy; }

// Every line of the diagram: two absolute points, each coordinate rounded to single as it
// is passed, in the foreground colour and the solid style.
inline void line(ext x1, ext y1, ext x2, ext y2) {
    draw_line(single(x1), single(y1), single(x2), single(y2), 0, 0, 0, line_first_point_given);
}

// v = INT(v / 2) * 2: exact for every single, so true exactly for even whole numbers
// (and false for a NaN, which compares unequal).
inline bool even_whole(float v) {
    const ext half = int_of(wide(v) / 2);
    return wide(v) == wide(single(half + half));
}

// The coil loops count with a single-precision variable, which cannot step past 2^24;
// larger counts would never end, so they are refused with the odd and fractional ones.
constexpr ext largest_count = 16777216;
inline bool slots_unusable(float z) { return !even_whole(z) || std::fabs(wide(z)) > largest_count; }
// Zero poles make the back pitch infinite or NaN, and the coil loop then never ends.
inline bool poles_unusable(float p2) {
    return !even_whole(p2) || std::fabs(wide(p2)) > largest_count || p2 == 0.0f;
}

template <std::size_t N>
text_ref literal(const char (&bytes)[N]) {
    return string_from_literal(bytes, static_cast<uint32_t>(N - 1));
}

// A value as the results line and the slot labels print it: its number text and a blank.
text_ref number_text(ext value) {
    text_ref digits = single_to_text(single(value));
    return concat_strings(digits, literal(" "));
}

// One item of a print statement: copied into a fresh text, kept on one row, printed, freed.
// False when a run-time error is pending: the statement then prints nothing more.
bool print_item(text_ref item) {
    text_ref fresh = assign_string(new_string(0, 0), item);
    if (error_pending()) {
        free_string(fresh);
        return false;
    }
    fit_on_line(fresh);
    print_string(fresh, 0);
    free_string(fresh);
    return true;
}
// A print statement of one item that ends with a line end.
void print_line(text_ref item) {
    if (print_item(item)) print_string(empty_text(), 1);
}

// A prompt and the entry of one single-precision variable. A stop that came while the
// entry waited ends the thread here, before anything else runs.
void ask(text_ref prompt, float& variable) {
    print_string(prompt, 0);
    input_types[1] = single_type_word;
    input_targets[1] = &variable;
    input_values(1, 1);
    if (stop_requested.load() != 0) stop_main_thread();
}

// -1 when no key was waiting (the polled text equals the empty text), else 0.
int32_t no_key_waiting() {
    text_ref key = poll_key();
    return strings_equal(key, string_from_literal("", 0));
}

// The precision field of the x87 control word: 64-bit significand, set once per process.
// Rounding mode and exception masks are left as they are.
void set_extended_precision_once() {
    static std::atomic<bool> done{false};
    if (done.exchange(true)) return;
    constexpr fpu_control_t precision_field = 0x300;
    fpu_control_t control;
    _FPU_GETCW(control);
    control = (control & ~precision_field) | _FPU_EXTENDED;
    _FPU_SETCW(control);
}

}  // namespace

void on_float_exception(int signal_number) {
    (void)signal_number;
    // Its box comes from the housekeeping thread: this thread may have been stopped anywhere.
    static constexpr critical_notice division_by_zero{"Critical Error", "Division by zero"};
    critical_error_from_signal(division_by_zero);
}

void winding_main() {
    set_extended_precision_once();
    std::signal(SIGFPE, on_float_exception);
    const uint32_t mark = temp_string_mark();
    winding_variables& v = vars;
    v = winding_variables{};

    // screen_setup
    v.origin_x = 87;                                                                                                    after(2);
    v.origin_y = 70;                                                                                                    after(3);
    set_screen_mode(12, 0, 0, 0, 0, 1);                                                                                 after(5);
    set_resize_mode(0, 2);                                                                                              after(9);
    set_window_title(literal("DC MOTOR WINDINGS: ONE LAYER, MULTIPLEX LAP WINDING")); release_temp_strings(mark, 0);    after(12);

    // data_entry
    locate_text_cursor(4, 12, 0, 0, 0, 3);                                                                              after(15);
    ask(literal("Number of poles: "), v.pole_count);          release_temp_strings(mark, 0);                            after(16);
    v.pole_pairs = single(wide(v.pole_count) / 2);                                                                      after(17);
    locate_text_cursor(4, 33, 0, 0, 0, 3);                                                                              after(18);
    ask(literal("Number od slots: z="), v.slot_count);        release_temp_strings(mark, 0);                            after(19);
    locate_text_cursor(4, 56, 0, 0, 0, 3);                                                                              after(20);
    ask(literal("Multiplex: m="), v.multiplex);               release_temp_strings(mark, 0);                            after(21);

    // pitch_calculation
    v.coils_per_slot = 0.5f;                                                                                            after(24);
    v.segment_count = single(wide(v.slot_count) * v.coils_per_slot);                                                    after(25);
    v.slot_pitch_px = single(480.0L / v.slot_count);                                                                    after(26);
    v.commutator_pitch = v.multiplex;                                                                                   after(27);
    v.resultant_pitch = single(wide(v.commutator_pitch) / v.coils_per_slot);                                            after(28);
    v.pole_pitch_coils = single(int_of(wide(v.segment_count) / 2 / v.pole_pairs));                                      after(29);
    v.back_pitch = single(wide(v.pole_pitch_coils) / v.coils_per_slot + 1);                                             after(30);
    v.front_pitch = single(wide(v.back_pitch) - v.resultant_pitch);                                                     after(31);

    // data_check
    if (slots_unusable(v.slot_count)) { after(34); goto wrong_data; }
    if (poles_unusable(v.pole_count)) { after(35); goto wrong_data; }

    // solid_drawing
    clear_screen(0, 0, 0);                                                                                              after(38);
    for (loop_enter(for_40, -wide(v.back_pitch), v.slot_count, 1); loop_pass(for_40, v.coil_index); loop_advance(for_40, v.coil_index)) {  after(40);
        line(slot_x(two_k()), y0_plus(200), slot_x(two_k()), y0_plus(100));                                             after(41);
        line(slot_x(two_k()), y0_plus(100), slot_x(two_k() + wide(v.back_pitch) / 2), y0_plus(50));                     after(42);
        line(slot_x((two_k() + v.resultant_pitch) + wide(v.front_pitch) / 2), y0_plus(250),
             slot_x(two_k() + v.resultant_pitch), y0_plus(200));                                                        after(43);
        line(slot_x((two_k() + v.back_pitch) - wide(v.front_pitch) / 2), y0_plus(250),
             slot_x((two_k() + v.back_pitch) - wide(v.front_pitch) / 2), y0_plus(270));                                 after(44);
        line(wide(v.origin_x) + 0, y0_plus(270), wide(v.origin_x) + 639, y0_plus(270));                                 after(45);
        line(wide(v.origin_x) + 0, y0_plus(290), wide(v.origin_x) + 639, y0_plus(290));                                 after(46);
        { const float xd = single(slot_x(((two_k() + 0.5L) + v.back_pitch) - wide(v.front_pitch) / 2) + wide(v.slot_pitch_px) / 2);
          line(xd, y0_plus(270), xd, y0_plus(290)); }                                                                   after(47);
    }

    // dashed_drawing
    v.dash_steps = 20;                                                                                                  after(50);
    v.back_dash_dx = single(wide(v.back_pitch) * v.slot_pitch_px / 2 / (wide(v.dash_steps) + 1));                       after(51);
    v.back_dash_dy = single(50.0L / (wide(v.dash_steps) + 1));                                                          after(52);
    v.front_dash_dx = single(wide(v.front_pitch) * v.slot_pitch_px / 2 / (wide(v.dash_steps) + 1));                     after(54);
    v.front_dash_dy = single(50.0L / (wide(v.dash_steps) + 1));                                                         after(55);
    v.side_dash_dy = single(100.0L / (wide(v.dash_steps) + 1));                                                         after(57);
    for (loop_enter(for_59, 0, v.dash_steps, 2); loop_pass(for_59, v.dash_index); loop_advance(for_59, v.dash_index)) {  after(59);
        for (loop_enter(for_60, -wide(v.back_pitch), v.slot_count, 1); loop_pass(for_60, v.coil_index); loop_advance(for_60, v.coil_index)) {  after(60);
            line(slot_x(two_k() + 1), y0_plus(100) + wide(v.dash_index) * v.side_dash_dy,
                 slot_x(two_k() + 1), y0_plus(100) + (wide(v.dash_index) + 1) * v.side_dash_dy);                        after(61);
            line(slot_x(two_k() + wide(v.back_pitch) / 2) + wide(v.dash_index) * v.back_dash_dx,
                 y0_plus(50) + wide(v.dash_index) * v.back_dash_dy,
                 slot_x(two_k() + wide(v.back_pitch) / 2) + (wide(v.dash_index) + 1) * v.back_dash_dx,
                 y0_plus(50) + (wide(v.dash_index) + 1) * v.back_dash_dy);                                              after(62);
            line(slot_x((two_k() + v.resultant_pitch) + wide(v.front_pitch) / 2) + wide(v.dash_index) * v.front_dash_dx,
                 y0_plus(250) - wide(v.dash_index) * v.front_dash_dy,
                 slot_x((two_k() + v.resultant_pitch) + wide(v.front_pitch) / 2) + (wide(v.dash_index) + 1) * v.front_dash_dx,
                 y0_plus(250) - (wide(v.dash_index) + 1) * v.front_dash_dy);                                            after(63);
        }
    }

    // pole_dividers
    for (loop_enter(for_67, 0, wide(v.pole_pairs) + v.pole_pairs, 1); loop_pass(for_67, v.coil_index); loop_advance(for_67, v.coil_index)) {  after(67);
        for (loop_enter(for_68, 0, 14, 1); loop_pass(for_68, v.dash_index); loop_advance(for_68, v.dash_index)) {       after(68);
            { const float xp = single(v.origin_x + wide(v.coil_index) * v.slot_pitch_px * v.slot_count / 2 / v.pole_pairs);
              line(xp, y0_plus(30) + wide(v.dash_index) * 20, xp, y0_plus(40) + wide(v.dash_index) * 20); }             after(69);
        }
    }

    // results_line
    locate_text_cursor(4, 12, 0, 0, 0, 3);                                                                              after(74);
    if (print_item(literal("p' = ")) && print_item(number_text(wide(v.pole_pairs) + v.pole_pairs))) next_print_zone();
    release_temp_strings(mark, 0);                                                                                      after(75);
    locate_text_cursor(4, 25, 0, 0, 0, 3);                                                                              after(76);
    if (print_item(literal("z = ")) && print_item(number_text(v.slot_count))) next_print_zone();
    release_temp_strings(mark, 0);                                                                                      after(77);
    locate_text_cursor(4, 38, 0, 0, 0, 3);                                                                              after(78);
    if (print_item(literal("m = ")) && print_item(number_text(v.multiplex))) next_print_zone();
    release_temp_strings(mark, 0);                                                                                      after(79);
    locate_text_cursor(4, 51, 0, 0, 0, 3);                                                                              after(80);
    if (print_item(literal("y1 = ")) && print_item(number_text(v.back_pitch))) next_print_zone();
    release_temp_strings(mark, 0);                                                                                      after(81);
    locate_text_cursor(4, 64, 0, 0, 0, 3);                                                                              after(82);
    if (print_item(literal("y2 = "))) print_item(number_text(v.front_pitch));
    release_temp_strings(mark, 0);                                                                                      after(83);

    // credit_lines
    locate_text_cursor(28, 16, 0, 0, 0, 3);                                                                             after(87);
    set_text_colour(15, 0, 0, 1);                                                                                       after(88);
    print_line(literal(credit_line));                                               release_temp_strings(mark, 0);      after(89);
    locate_text_cursor(29, 30, 0, 0, 0, 3);                                                                             after(91);
    set_text_colour(15, 0, 0, 1);                                                                                       after(92);
    print_line(literal(web_address_line));                                          release_temp_strings(mark, 0);      after(93);

    // margin_clearing
    set_view_port(0, whole_arg(v.origin_y), 86, whole_arg(wide(v.origin_y) + 300), 0, 0, 1);                            after(96);
    clear_screen(0, 0, 0);                                                                                              after(97);
    set_view_port(568, whole_arg(v.origin_y), 639, whole_arg(wide(v.origin_y) + 300), 0, 0, 1);                         after(98);
    clear_screen(0, 0, 0);                                                                                              after(99);

    // slot_numbering
    for (loop_enter(for_101, 1, v.slot_count, 1); loop_pass(for_101, v.slot_number); loop_advance(for_101, v.slot_number)) {  after(101);
        v.label_column = single(int_of((wide(v.slot_number) - 1) * (60.0L / v.slot_count) + 11));                       after(106);
        if (even_whole(v.slot_number)) {                                                                                after(107);
            v.label_row = 13;                                                                                           after(108);
            locate_text_cursor(whole_arg(v.label_row), whole_arg(v.label_column), 0, 0, 0, 3);                          after(109);
        } else {
            v.label_row = 14;                                                                                           after(111);
            locate_text_cursor(whole_arg(v.label_row), whole_arg(v.label_column), 0, 0, 0, 3);                          after(112);
        }
        if (wide(v.slot_number) < 10) {                                                                                 after(114);
            print_line(number_text(v.slot_number));                                 release_temp_strings(mark, 0);      after(115);
            locate_text_cursor(whole_arg(v.label_row), whole_arg(v.label_column), 0, 0, 0, 3);                          after(116);
            print_line(literal("0"));                                               release_temp_strings(mark, 0);      after(117);
        } else {
            locate_text_cursor(whole_arg(v.label_row), whole_arg(wide(v.label_column) - 1), 0, 0, 0, 3);                after(119);
            print_line(number_text(v.slot_number));                                 release_temp_strings(mark, 0);      after(120);
        }
    }

    // key_wait: label 666, polled until a key has been taken
key_wait:                                                                                                               after(126);
    if (release_temp_strings(mark, no_key_waiting()) != 0) { after(126); goto key_wait; }

    // program_end
    end_program();  // 127

wrong_data:                                                                                                             after(129);
    locate_text_cursor(15, 30, 0, 0, 0, 3);                                                                             after(130);
    set_text_colour(15, 0, 0, 1);                                                                                       after(131);
    print_line(literal("Wrong Data Entry!"));                                       release_temp_strings(mark, 0);      after(133);
    end_program();
}
