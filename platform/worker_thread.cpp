#include "platform/worker_thread.h"

#include <pthread.h>

#include <atomic>
#include <new>

#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <sched.h>
#endif

namespace morvanta {

namespace {

// A one-way signal between the two threads, a word of three states: not
// given, given, and not given with the other side asleep until it is. Each
// side sleeps at once when the other has not finished (a wait spent awake
// takes a processor from the thread being waited for on a busy machine), and
// the side that gives the signal calls the kernel only when the other sleeps:
// a hand-off costs at most one sleep and one wake.
struct Signal {
    static constexpr int kNotGiven = 0, kGiven = 1, kSleeping = 2;
    std::atomic<int> state{kNotGiven};

    void give() {
        if (state.exchange(kGiven, std::memory_order_acq_rel) == kSleeping) wake();
    }
    // Waits until it is given, and takes it back for the next time.
    void take() {
        int seen = kNotGiven;
        if (state.compare_exchange_strong(seen, kSleeping, std::memory_order_acq_rel) || seen == kSleeping)
            while (state.load(std::memory_order_acquire) == kSleeping) sleep();
        state.store(kNotGiven, std::memory_order_relaxed);
    }

private:
#ifdef __linux__
    int *word() { return reinterpret_cast<int *>(&state); }
    void wake() { syscall(SYS_futex, word(), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }
    void sleep() { syscall(SYS_futex, word(), FUTEX_WAIT_PRIVATE, kSleeping, nullptr, nullptr, 0); }
#else
    void wake() {}
    void sleep() { sched_yield(); }
#endif
};
static_assert(sizeof(std::atomic<int>) == sizeof(int), "a futex is a plain int");

}  // namespace

struct WorkerThread {
    pthread_t thread;
    // Written by begin_job before `begun` is given, read by the worker after it takes it.
    void (*job)(void *) = nullptr;  // null: the worker ends
    void *context = nullptr;
    Signal begun;  // a job (or the end) is there
    Signal ended;  // the job begun last has ended
    bool running = false;  // a job was begun and not yet finished (the caller's own)
};

namespace {

void *work(void *argument) {
    WorkerThread *w = static_cast<WorkerThread *>(argument);
    for (;;) {
        w->begun.take();
        if (!w->job) break;  // stopping, nothing left to do
        w->job(w->context);
        w->ended.give();
    }
    return nullptr;
}

}  // namespace

WorkerThread *start_worker_thread() {
    WorkerThread *w = new (std::nothrow) WorkerThread;
    if (!w) return nullptr;
    // Its jobs are reads: a small stack keeps the run's memory as it was.
    pthread_attr_t attributes;
    bool made = pthread_attr_init(&attributes) == 0;
    if (made) {
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        made = pthread_create(&w->thread, &attributes, work, w) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (made) return w;
    delete w;
    return nullptr;
}

void begin_job(WorkerThread *w, void (*job)(void *), void *context) {
    if (!w) return job(context);
    w->job = job;
    w->context = context;
    w->running = true;
    w->begun.give();
}

void finish_job(WorkerThread *w) {
    if (!w || !w->running) return;
    w->ended.take();
    w->running = false;
}

void stop_worker_thread(WorkerThread *w) {
    if (!w) return;
    finish_job(w);
    w->job = nullptr;
    w->begun.give();
    pthread_join(w->thread, nullptr);
    delete w;
}

}  // namespace morvanta
