// The text store: permanent and temporary texts, joining, assigning and releasing them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "screen/core/text_store.hpp"
#include "screen/headless/headless.hpp"

// Every plain allocation of this test program comes through here, so that a test can
// make the memory run out for the larger requests only. Kept out of line, so that the
// compiler does not take malloc and free for a mismatch with new and delete.
namespace {
// Allocations larger than this fail while a test has armed it.
std::atomic<size_t> refuse_above{SIZE_MAX};

__attribute__((noinline)) void* allocate(std::size_t n) noexcept {
    if (n > refuse_above.load(std::memory_order_relaxed)) return nullptr;
    return std::malloc(n ? n : 1);
}
__attribute__((noinline)) void* allocate_or_throw(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) { return allocate_or_throw(n); }
void* operator new[](std::size_t n) { return allocate_or_throw(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

std::string bytes_of(text_ref t) { return std::string(reinterpret_cast<const char*>(t->bytes), t->length); }
text_ref text(const std::string& s) { return temp_string_copy(s.data(), static_cast<uint32_t>(s.size())); }

class text_store : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen_layer(); }
    void TearDown() override { release_temp_strings(0, 0); }
};

TEST_F(text_store, joining_releases_temporary_inputs_and_passes_an_empty_side_by) {
    const uint32_t mark = temp_string_mark();
    text_ref joined = concat_strings(text("AB"), string_from_literal("CD", 2));
    EXPECT_EQ(bytes_of(joined), "ABCD");
    EXPECT_TRUE(joined->temporary);
    EXPECT_EQ(temp_string_mark(), mark + 1);

    text_ref kept = text("EF");
    EXPECT_EQ(concat_strings(text(""), kept), kept);
    EXPECT_EQ(concat_strings(kept, empty_text()), kept);
    EXPECT_EQ(bytes_of(kept), "EF");
    EXPECT_EQ(temp_string_mark(), mark + 2);
    EXPECT_EQ(live_text_count(), 4u);
}

// The same temporary on both sides is one input: released once, its bytes joined twice.
TEST_F(text_store, joining_a_temporary_with_itself) {
    text_ref twice = text("AB");
    text_ref joined = concat_strings(twice, twice);
    EXPECT_EQ(bytes_of(joined), "ABAB");
    EXPECT_EQ(temp_string_mark(), 1u);
    EXPECT_EQ(live_text_count(), 3u);

    text_ref none = text("");
    EXPECT_EQ(concat_strings(none, none), none);
    EXPECT_EQ(none->length, 0u);
    EXPECT_EQ(temp_string_mark(), 2u);
}

TEST_F(text_store, assigning_takes_over_a_temporary_and_releases_it) {
    text_ref kept = new_string(0, 0);
    text_ref source = text("123");
    const uint8_t* storage = source->bytes;
    EXPECT_EQ(assign_string(kept, source), kept);
    EXPECT_EQ(bytes_of(kept), "123");
    EXPECT_EQ(kept->bytes, storage);
    EXPECT_EQ(temp_string_mark(), 0u);

    // A text laid over a literal has no storage to hand over: its bytes are copied.
    static const char literal[] = "45";
    EXPECT_EQ(assign_string(kept, string_from_literal(literal, 2)), kept);
    EXPECT_EQ(bytes_of(kept), "45");
    EXPECT_NE(static_cast<const void*>(kept->bytes), static_cast<const void*>(literal));
    EXPECT_EQ(temp_string_mark(), 0u);

    free_string(kept);
    EXPECT_EQ(live_text_count(), 2u);
}

// The two permanent texts keep their bytes; the temporary source is released all the same.
TEST_F(text_store, assigning_to_a_permanent_text_still_releases_the_source) {
    EXPECT_EQ(assign_string(empty_text(), text("X")), empty_text());
    EXPECT_EQ(assign_string(blank_text(), text("YZ")), blank_text());
    EXPECT_EQ(bytes_of(empty_text()), "");
    EXPECT_EQ(bytes_of(blank_text()), " ");
    EXPECT_EQ(temp_string_mark(), 0u);
    EXPECT_EQ(live_text_count(), 2u);
}

TEST_F(text_store, release_goes_back_to_the_mark_and_hands_the_value_back) {
    text("A");
    const uint32_t mark = temp_string_mark();
    text("B");
    string_from_cstr("C");
    EXPECT_EQ(release_temp_strings(mark, -7), -7);
    EXPECT_EQ(temp_string_mark(), mark);
    EXPECT_EQ(live_text_count(), 3u);
}

// A stack of temporaries that cannot grow is the store's memory running out, reported as
// a critical error like any other storage of texts.
TEST_F(text_store, stack_of_temporaries_that_cannot_grow_is_a_critical_error) {
    struct armed {
        armed() { refuse_above.store(1000); }
        ~armed() { refuse_above.store(SIZE_MAX); }
    };
    headless_exit how;
    {
        const armed guard;
        how = run_until_stopped([] {
            for (int i = 0; i < 100000; ++i) string_from_literal("A", 1);
        });
    }
    EXPECT_EQ(how, headless_exit::process_ended);
    const headless_seen seen = headless_record();
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].caption.rfind("Critical Error #", 0), 0u);
    EXPECT_EQ(seen.boxes[0].text, "Out of memory");
    EXPECT_EQ(seen.exit_code, 0);
}

}  // namespace
