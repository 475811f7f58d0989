#include <signal.h>

#include "cli/interrupt.h"
#include "platform/pending_output.h"

namespace morvanta {
namespace {

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void on_interrupt(int number) {
    if (!interrupted()) {
        interrupt_detail::note_interrupt();
        return;
    }
    // The second one ends the tool the ordinary way, after taking away the
    // temporary output that nobody would finish.
    for (const auto &pending : interrupt_detail::g_pending) remove_pending_in_signal(pending.load());
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

void install_interrupt_handler() {
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (int number : kStopSignals) sigaddset(&action.sa_mask, number);
    action.sa_flags = 0;  // no SA_RESTART: a read from the terminal returns at once
    for (int number : kStopSignals) sigaction(number, &action, nullptr);
}

}  // namespace morvanta
