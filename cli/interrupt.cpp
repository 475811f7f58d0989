#include "cli/interrupt.h"

namespace morvanta {
namespace interrupt_detail {

std::atomic<int> g_interrupted{0};
std::atomic<std::atomic<int> *> g_forward{nullptr};

void note_interrupt() {
    g_interrupted.store(1);
    std::atomic<int> *forward = g_forward.load();
    if (forward) forward->store(1);
}

}  // namespace interrupt_detail

bool interrupted() { return interrupt_detail::g_interrupted.load() != 0; }

void forward_interrupt_to(std::atomic<int> *flag) {
    interrupt_detail::g_forward.store(flag);
    if (flag && interrupted()) flag->store(1);
}

}  // namespace morvanta
