#include <signal.h>

#include <csignal>

#include "cli/interrupt.h"

namespace morvanta {
namespace {

void on_interrupt(int) {
    interrupt_detail::note_interrupt();
    // The next Ctrl-C ends the tool the ordinary way.
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

void install_interrupt_handler() {
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read from the terminal returns at once
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace morvanta
