#include "screen/core/text_store.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "screen/core/errors.hpp"

namespace {
// The store belongs to the program thread: only the routine makes and prints texts.
// The stack of temporaries lives as long as the process: a program thread stopped in the
// middle of a statement still holds its temporaries when the process ends.
std::vector<text_ref>& temporaries = *new std::vector<text_ref>;
size_t live_texts = 0;
text_ref the_empty_text = nullptr;
text_ref the_blank_text = nullptr;

// The critical-error number of the text store's storage.
constexpr int32_t text_storage = 14;

uint8_t* allocate_bytes(uint32_t length) {
    if (length == 0) return nullptr;
    uint8_t* b = new (std::nothrow) uint8_t[length];
    if (!b) critical_error(text_storage, "Out of memory");
    return b;
}

void destroy(text_ref t) {
    if (t->owns_bytes) delete[] t->bytes;
    delete t;
    --live_texts;
}

// The stack of temporaries is part of the store: when it cannot grow, the store cannot.
void enter_temporary(text_ref t) {
    try {
        temporaries.push_back(t);
    } catch (const std::bad_alloc&) {
        destroy(t);
        critical_error(text_storage, "Out of memory");
    }
}

text_ref make_text(uint32_t length, bool temporary) {
    text_ref t = new (std::nothrow) screen_text;
    if (!t) critical_error(text_storage, "Out of memory");
    t->length = length;
    t->bytes = allocate_bytes(length);
    if (t->bytes) std::memset(t->bytes, 0, length);
    t->owns_bytes = true;
    t->temporary = temporary;
    ++live_texts;
    if (temporary) enter_temporary(t);
    return t;
}

bool is_permanent_constant(text_ref t) { return t == the_empty_text || t == the_blank_text; }

// Takes a temporary off the stack (wherever it stands) and frees it.
void release_one(text_ref t) {
    if (!t || !t->temporary) return;
    auto it = std::find(temporaries.rbegin(), temporaries.rend(), t);
    if (it != temporaries.rend()) temporaries.erase(std::next(it).base());
    destroy(t);
}
}  // namespace

text_ref new_string(uint32_t length, int32_t temporary) { return make_text(length, temporary != 0); }

text_ref string_from_literal(const char* bytes, uint32_t length) {
    text_ref t = new (std::nothrow) screen_text;
    if (!t) critical_error(text_storage, "Out of memory");
    t->length = length;
    t->bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes));
    t->owns_bytes = false;
    t->temporary = true;
    ++live_texts;
    enter_temporary(t);
    return t;
}

text_ref string_from_cstr(const char* bytes) {
    return string_from_literal(bytes, static_cast<uint32_t>(std::strlen(bytes)));
}

text_ref temp_string_copy(const void* bytes, uint32_t length) {
    text_ref t = make_text(length, true);
    if (length) std::memcpy(t->bytes, bytes, length);
    return t;
}

text_ref assign_string(text_ref destination, text_ref source) {
    if (destination == source) return destination;
    if (is_permanent_constant(destination)) {
        // The two constants keep their bytes; the source goes as it would have.
        release_one(source);
        return destination;
    }
    if (destination->owns_bytes) delete[] destination->bytes;
    if (source->temporary && source->owns_bytes) {
        // A temporary's storage is taken over instead of copied.
        destination->bytes = source->bytes;
        destination->length = source->length;
        source->bytes = nullptr;
        source->length = 0;
    } else {
        destination->bytes = allocate_bytes(source->length);
        destination->length = source->length;
        if (source->length) std::memcpy(destination->bytes, source->bytes, source->length);
    }
    destination->owns_bytes = true;
    release_one(source);
    return destination;
}

text_ref concat_strings(text_ref first, text_ref second) {
    // The same temporary on both sides is one input, released once.
    if (first->length == 0) {
        if (first != second) release_one(first);
        return second;
    }
    if (second->length == 0) {
        release_one(second);
        return first;
    }
    text_ref t = make_text(first->length + second->length, true);
    std::memcpy(t->bytes, first->bytes, first->length);
    std::memcpy(t->bytes + first->length, second->bytes, second->length);
    release_one(first);
    if (second != first) release_one(second);
    return t;
}

void free_string(text_ref t) {
    if (!t || is_permanent_constant(t)) return;
    if (t->temporary) {
        release_one(t);
        return;
    }
    destroy(t);
}

int32_t release_temp_strings(uint32_t mark, int32_t value) {
    while (temporaries.size() > mark) {
        text_ref t = temporaries.back();
        temporaries.pop_back();
        destroy(t);
    }
    return value;
}

uint32_t temp_string_mark() { return static_cast<uint32_t>(temporaries.size()); }

text_ref empty_text() {
    if (!the_empty_text) reset_text_store();
    return the_empty_text;
}
text_ref blank_text() {
    if (!the_blank_text) reset_text_store();
    return the_blank_text;
}

size_t live_text_count() { return live_texts; }

void reset_text_store() {
    release_temp_strings(0, 0);
    // Permanent texts other than the two constants belong to their makers; a fresh
    // store only needs its constants made anew.
    if (the_empty_text) destroy(the_empty_text);
    if (the_blank_text) destroy(the_blank_text);
    the_empty_text = make_text(0, false);
    the_blank_text = make_text(1, false);
    the_blank_text->bytes[0] = ' ';
}
