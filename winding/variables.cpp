/*
 * Defines the routine's shared state: the one set of variables that winding_main zeroes at its
 * start and then fills, a table pairing each variable's printed name with its member so the page
 * tool can print them with --vars, and the records of the six counted loops.
 */
#include "winding/winding.hpp"

winding_variables vars{};

// Entries follow the struct's member order, and the page tool prints them in this order, one name
// and value per line.
const variable_name variable_table[25] = {
    {"origin_x", &winding_variables::origin_x},
    {"origin_y", &winding_variables::origin_y},
    {"pole_count", &winding_variables::pole_count},
    {"pole_pairs", &winding_variables::pole_pairs},
    {"slot_count", &winding_variables::slot_count},
    {"multiplex", &winding_variables::multiplex},
    {"coils_per_slot", &winding_variables::coils_per_slot},
    {"segment_count", &winding_variables::segment_count},
    {"slot_pitch_px", &winding_variables::slot_pitch_px},
    {"commutator_pitch", &winding_variables::commutator_pitch},
    {"resultant_pitch", &winding_variables::resultant_pitch},
    {"pole_pitch_coils", &winding_variables::pole_pitch_coils},
    {"back_pitch", &winding_variables::back_pitch},
    {"front_pitch", &winding_variables::front_pitch},
    {"coil_index", &winding_variables::coil_index},
    {"dash_steps", &winding_variables::dash_steps},
    {"back_dash_dx", &winding_variables::back_dash_dx},
    {"back_dash_dy", &winding_variables::back_dash_dy},
    {"front_dash_dx", &winding_variables::front_dash_dx},
    {"front_dash_dy", &winding_variables::front_dash_dy},
    {"side_dash_dy", &winding_variables::side_dash_dy},
    {"dash_index", &winding_variables::dash_index},
    {"slot_number", &winding_variables::slot_number},
    {"label_column", &winding_variables::label_column},
    {"label_row", &winding_variables::label_row},
};

// loop_enter overwrites all three fields on each entry, so a nested loop starts fresh on every
// outer pass.
for_record for_40, for_59, for_60, for_67, for_68, for_101;
