// FIRST-VOLUME may be any volume of the package: the first volume beside it
// whose chain of names leads to it is taken instead, and the tool says so.
#pragma once

#include <string>

#include "cli/reader_steps.h"  // kStepOk

namespace morvanta {

// Replaces *path by the first volume of its package where it is another
// volume of one. kStepOk (the choice said on standard error), or the exit
// code after the error has been printed.
int take_first_volume(std::string *path);

}  // namespace morvanta
