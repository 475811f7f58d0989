/*
 * Keeps the interrupt state that the platform handlers set and the tool polls; once raised,
 * g_interrupted is not lowered here.
 */
#include "cli/interrupt.h"

namespace morvanta {
namespace interrupt_detail {

std::atomic<int> g_interrupted{0};
std::atomic<std::atomic<int> *> g_forward{nullptr};
std::atomic<const PendingOutput *> g_pending[2] = {{nullptr}, {nullptr}};

void note_interrupt() {
    g_interrupted.store(1);
    std::atomic<int> *forward = g_forward.load();
    if (forward) forward->store(1);
}

}  // namespace interrupt_detail

bool interrupted() { return interrupt_detail::g_interrupted.load() != 0; }

void watch_pending_outputs(const PendingOutput *first, const PendingOutput *second) {
    interrupt_detail::g_pending[0].store(first);
    interrupt_detail::g_pending[1].store(second);
}

void forward_interrupt_to(std::atomic<int> *flag) {
    // Store first, then test: an interrupt before the store is caught by the test, a later one by
    // note_interrupt().
    interrupt_detail::g_forward.store(flag);
    if (flag && interrupted()) flag->store(1);
}

}  // namespace morvanta
