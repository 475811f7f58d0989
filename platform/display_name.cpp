/*
 * Builds shortened names in a caller's fixed buffer. Both public functions start with an empty
 * string and append pieces through put, which tracks the used length and keeps the text terminated
 * after each piece. When the buffer is full, further text is dropped without notice.
 */
#include "platform/display_name.h"

#include <cstring>

namespace morvanta {
namespace {

// Appends n bytes of text to out[capacity] at *used, cut short rather than overrun.
void put(char *out, size_t capacity, size_t *used, const char *text, size_t n) {
    if (*used + 1 >= capacity) return;
    // The check above leaves room for at least one character and the zero, so this subtraction
    // cannot wrap.
    if (n > capacity - 1 - *used) n = capacity - 1 - *used;
    std::memcpy(out + *used, text, n);
    *used += n;
    out[*used] = 0;
}

void put_shortened(char *out, size_t capacity, size_t *used, const char *text, size_t length, size_t limit) {
    if (length <= limit || limit < 6) {
        put(out, capacity, used, text, length);
        return;
    }
    // With limit 48, the head is 15 and the tail 30; with the three dots that makes 48.
    const size_t head = (limit - 3) / 3, tail = limit - 3 - head;
    put(out, capacity, used, text, head);
    put(out, capacity, used, "...", 3);
    put(out, capacity, used, text + length - tail, tail);
}

}  // namespace

void shorten_in_middle(const char *text, size_t limit, char *out, size_t capacity) {
    size_t used = 0;
    if (capacity) out[0] = 0;
    put_shortened(out, capacity, &used, text, std::strlen(text), limit);
}

void shorten_name_in(const char *text, const char *name, size_t limit, char *out, size_t capacity) {
    size_t used = 0;
    if (capacity) out[0] = 0;
    // strstr finds an empty name at the start of any text, so an empty or null name counts as
    // absent.
    const char *at = name && name[0] ? std::strstr(text, name) : nullptr;
    if (!at) {
        put(out, capacity, &used, text, std::strlen(text));
        return;
    }
    const size_t n = std::strlen(name);
    put(out, capacity, &used, text, size_t(at - text));
    put_shortened(out, capacity, &used, at, n, limit);
    put(out, capacity, &used, at + n, std::strlen(at + n));
}

}  // namespace morvanta
