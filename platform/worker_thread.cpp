#include "platform/worker_thread.h"

#include <pthread.h>

#include <atomic>
#include <new>

namespace morvanta {

struct WorkerThread {
    pthread_t thread;
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
    // The job begun and not yet ended; written under the lock, also read
    // without it by a caller whose job has already ended.
    std::atomic<void (*)(void *)> job{nullptr};
    void *context = nullptr;
    std::atomic<bool> stopping{false};
};

namespace {

// Each side sleeps at once when the other has not finished: a wait spent
// awake takes a processor from the thread being waited for on a busy
// machine, and costs the same on a quiet one that the hand-off saves.
void *work(void *argument) {
    WorkerThread *w = static_cast<WorkerThread *>(argument);
    for (;;) {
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
    if (!w->job.load(std::memory_order_acquire)) return;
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
