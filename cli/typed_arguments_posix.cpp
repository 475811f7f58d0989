#include "cli/typed_arguments.h"

namespace morvanta {

// POSIX hands arguments over as the bytes typed.
bool arguments_as_typed(std::string *) { return true; }

}  // namespace morvanta
