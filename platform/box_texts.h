// Box texts that the splitter's and Headpiece's front ends share.
#pragma once

namespace morvanta {

extern const char kMemoryProblemText[];  // "Problems with memory!\nTry to restart your computer!"

}  // namespace morvanta
