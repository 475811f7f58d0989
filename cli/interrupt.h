// Ctrl-C (natively also SIGTERM and SIGHUP): the first one asks the running
// engine to stop at its next check and lets it end cleanly, removing its
// temporary output; a second one ends the tool at once.
#pragma once

#include <atomic>

namespace morvanta {

struct PendingOutput;

// SIGINT, SIGTERM and SIGHUP natively, the console control handler on Windows.
void install_interrupt_handler();
bool interrupted();
// A further flag that the handler sets, such as the weld engine's own cancel flag.
void forward_interrupt_to(std::atomic<int> *flag);
// The engine's pending outputs (null: none), whose temporary files a second
// signal removes before it ends the tool (natively).
void watch_pending_outputs(const PendingOutput *first, const PendingOutput *second = nullptr);

namespace interrupt_detail {
extern std::atomic<int> g_interrupted;
extern std::atomic<std::atomic<int> *> g_forward;
extern std::atomic<const PendingOutput *> g_pending[2];
void note_interrupt();  // what both handlers do
}  // namespace interrupt_detail

}  // namespace morvanta
