/*
 * Holds the shared memory-failure text in one place for its users.
 */
#include "platform/box_texts.h"

namespace morvanta {

const char kMemoryProblemText[] = "Problems with memory!\nTry to restart your computer!";

}  // namespace morvanta
