// Names and paths as boxes show them: a long one shortened in the middle, so
// that a box never grows wider than the screen and the name's end (its file
// name and extension) stays readable. Fixed buffers only, for the stub.
#pragma once

#include <cstddef>

namespace morvanta {

// The longest name a box shows whole.
constexpr size_t kShownNameLength = 48;

// text, or when it is longer than limit characters its first third and its
// end around "...", limit characters in all; into out[capacity].
void shorten_in_middle(const char *text, size_t limit, char *out, size_t capacity);

// text with the first place where name appears shortened as above; the text
// itself when name is longer than nothing and absent. Into out[capacity].
void shorten_name_in(const char *text, const char *name, size_t limit, char *out, size_t capacity);

}  // namespace morvanta
