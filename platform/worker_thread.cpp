#include "platform/worker_thread.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <new>

namespace morvanta {

struct WorkerThread {
    pthread_t thread;
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
    // The job begun and not yet ended; written under the lock, also read
    // without it while a side waits for the other a short while.
    std::atomic<void (*)(void *)> job{nullptr};
    void *context = nullptr;
    std::atomic<bool> stopping{false};
};

namespace {

// A job (a window mapped and checksummed, a piece read) takes tens to
// hundreds of microseconds, and putting a thread to sleep and waking it costs
// some of that. So each side first waits awake a short while for the other,
// and sleeps only when that is not enough (a loaded machine, a slow disk).
// The wait is measured by the clock, so that it is as short on any processor.
constexpr long kWaitAwakeNanoseconds = 50 * 1000;

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

long nanoseconds_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec % 1000) * 1000000000L + now.tv_nsec;
}

// Whether condition() came true within the short wait.
template <typename Condition>
bool came_soon(Condition condition) {
    long start = -1;
    for (unsigned i = 0;; ++i) {
        if (condition()) return true;
        pause_briefly();
        if (i % 64 == 63) {
            const long now = nanoseconds_now();
            if (start < 0) start = now;
            else if (now - start > kWaitAwakeNanoseconds || now < start) return false;
        }
    }
}

void *work(void *argument) {
    WorkerThread *w = static_cast<WorkerThread *>(argument);
    for (;;) {
        came_soon([w] { return w->job.load(std::memory_order_acquire) || w->stopping.load(); });
        pthread_mutex_lock(&w->lock);
        while (!w->job.load() && !w->stopping.load()) pthread_cond_wait(&w->changed, &w->lock);
        void (*job)(void *) = w->job.load();
        void *context = w->context;
        pthread_mutex_unlock(&w->lock);
        if (!job) break;  // stopping, nothing left to do
        job(context);
        pthread_mutex_lock(&w->lock);
        w->job.store(nullptr, std::memory_order_release);
        pthread_cond_broadcast(&w->changed);
        pthread_mutex_unlock(&w->lock);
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
    pthread_mutex_lock(&w->lock);
    w->context = context;
    w->job.store(job, std::memory_order_release);
    pthread_cond_broadcast(&w->changed);
    pthread_mutex_unlock(&w->lock);
}

void finish_job(WorkerThread *w) {
    if (!w) return;
    if (came_soon([w] { return !w->job.load(std::memory_order_acquire); })) return;
    pthread_mutex_lock(&w->lock);
    while (w->job.load()) pthread_cond_wait(&w->changed, &w->lock);
    pthread_mutex_unlock(&w->lock);
}

void stop_worker_thread(WorkerThread *w) {
    if (!w) return;
    finish_job(w);
    pthread_mutex_lock(&w->lock);
    w->stopping.store(true);
    pthread_cond_broadcast(&w->changed);
    pthread_mutex_unlock(&w->lock);
    pthread_join(w->thread, nullptr);
    delete w;
}

}  // namespace morvanta
