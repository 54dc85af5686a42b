// The routine's texts do not pile up: the key wait polls without end while the picture
// waits, and every pass must give back what it made.
#include <gtest/gtest.h>

#include "screen/core/keyboard.hpp"
#include "screen/core/text_store.hpp"
#include "test_routine_support.hpp"

namespace {

using namespace routine_support;
using routine_memory = routine_test;

TEST_F(routine_memory, key_wait_keeps_the_number_of_live_texts) {
    constexpr long passes = 100000;
    size_t live_at_first = 0, live_at_last = 0;
    run_options o;
    o.yields = false;
    o.on_idle = [&](long n) {
        if (n == 1) live_at_first = live_text_count();
        if (n < passes) return true;  // no key yet: the wait goes round again
        if (n == passes) {
            live_at_last = live_text_count();
            key_buffer.push('x', 0x2D);
            return true;
        }
        return false;  // at "Press any key to continue": stop the run here
    };
    const headless_result r = run("4\r24\r1\r", o);
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_GT(live_at_first, 0u);
    EXPECT_EQ(live_at_last, live_at_first);
}

TEST_F(routine_memory, slot_numbering_releases_its_texts) {
    // Ten thousand labels: only the two permanent texts outlive the routine's statements.
    const headless_result r = run("4\r10000\r1\r");
    EXPECT_EQ(r.stop, headless_stop::waiting_for_key);
    EXPECT_EQ(live_text_count(), 2u);
}

}  // namespace
