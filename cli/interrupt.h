// Ctrl-C: the first one asks the running engine to stop at its next check and
// lets it end cleanly; a second one ends the tool at once.
#pragma once

#include <atomic>

namespace morvanta {

// SIGINT natively, the console control handler on Windows.
void install_interrupt_handler();
bool interrupted();
// A further flag that the handler sets, such as the weld engine's own cancel flag.
void forward_interrupt_to(std::atomic<int> *flag);

namespace interrupt_detail {
extern std::atomic<int> g_interrupted;
extern std::atomic<std::atomic<int> *> g_forward;
void note_interrupt();  // what both handlers do
}  // namespace interrupt_detail

}  // namespace morvanta
