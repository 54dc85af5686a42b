#pragma once
#include <cstdint>

#include "winding/number_model.hpp"

// The routine's 25 variables, in the order of its variable table.
struct winding_variables {
    float origin_x;
    float origin_y;
    float pole_count;
    float pole_pairs;
    float slot_count;
    float multiplex;
    float coils_per_slot;
    float segment_count;
    float slot_pitch_px;
    float commutator_pitch;
    float resultant_pitch;
    float pole_pitch_coils;
    float back_pitch;
    float front_pitch;
    float coil_index;
    float dash_steps;
    float back_dash_dx;
    float back_dash_dy;
    float front_dash_dx;
    float front_dash_dy;
    float side_dash_dy;
    float dash_index;
    float slot_number;
    float label_column;
    float label_row;
};
extern winding_variables vars;

struct variable_name { const char* name; float winding_variables::*member; };
extern const variable_name variable_table[25];

// The six counted loops, one record each, fixed for the run.
extern for_record for_40, for_59, for_60, for_67, for_68, for_101;

// The two lines under the diagram: who wrote the program, and where to find it.
inline constexpr char credit_line[] = "By the armature winding group of a technical college";
inline constexpr char web_address_line[] = " www.dcwinding.example";
static_assert(sizeof(credit_line) - 1 == 52, "the credit line fills columns 16 to 67");
static_assert(sizeof(web_address_line) - 1 == 22 && web_address_line[0] == ' ',
              "the address line is a blank and 21 characters, columns 30 to 51");

// The whole work of the program thread; never returns.
[[noreturn]] void winding_main();
// The handler of the arithmetic-fault signal: it stops the program thread; the critical
// box follows from the housekeeping thread, then exit code 0.
[[noreturn]] void on_float_exception(int signal_number);
