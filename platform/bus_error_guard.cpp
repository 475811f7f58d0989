#include "platform/bus_error_guard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

namespace morvanta {
namespace {

// Where this thread's guarded job goes back to; null outside a guarded job.
thread_local sigjmp_buf *t_return_point = nullptr;

void on_bus_error(int signal_number) {
    if (sigjmp_buf *back = t_return_point) siglongjmp(*back, 1);
    // Not ours: the default action, as without the handler.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

pthread_once_t g_installed = PTHREAD_ONCE_INIT;

void install_handler() {
    struct sigaction action = {};
    action.sa_handler = on_bus_error;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

bool run_guarded(void (*job)(void *context), void *context) {
    pthread_once(&g_installed, install_handler);
    sigjmp_buf back;
    // The signal mask is kept and restored: SIGBUS is blocked while its handler runs.
    if (sigsetjmp(back, 1) != 0) {
        t_return_point = nullptr;
        return false;
    }
    t_return_point = &back;
    job(context);
    t_return_point = nullptr;
    return true;
}

}  // namespace morvanta
