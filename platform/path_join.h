// join_path and the platform's separator now live with the other path helpers.
#pragma once

#include <cstddef>

#include "platform/local_path.h"

namespace morvanta {

// The folder and the name into a buffer of capacity bytes, with the local
// separator rules of join_path, for code that keeps no strings (the
// extractor stub); false, with out empty, when the result does not fit.
bool join_path(char *out, size_t capacity, const char *folder, const char *name);

}  // namespace morvanta
