#include "platform/worker_thread.h"

#include <pthread.h>

#include <new>

namespace morvanta {

struct WorkerThread {
    pthread_t thread;
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
    void (*job)(void *) = nullptr;  // the job begun and not yet ended
    void *context = nullptr;
    bool stopping = false;
};

namespace {

void *work(void *argument) {
    WorkerThread *w = static_cast<WorkerThread *>(argument);
    pthread_mutex_lock(&w->lock);
    for (;;) {
        while (!w->job && !w->stopping) pthread_cond_wait(&w->changed, &w->lock);
        if (!w->job) break;  // stopping, nothing left to do
        void (*job)(void *) = w->job;
        pthread_mutex_unlock(&w->lock);
        job(w->context);
        pthread_mutex_lock(&w->lock);
        w->job = nullptr;
        pthread_cond_broadcast(&w->changed);
    }
    pthread_mutex_unlock(&w->lock);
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
    w->job = job;
    w->context = context;
    pthread_cond_broadcast(&w->changed);
    pthread_mutex_unlock(&w->lock);
}

void finish_job(WorkerThread *w) {
    if (!w) return;
    pthread_mutex_lock(&w->lock);
    while (w->job) pthread_cond_wait(&w->changed, &w->lock);
    pthread_mutex_unlock(&w->lock);
}

void stop_worker_thread(WorkerThread *w) {
    if (!w) return;
    finish_job(w);
    pthread_mutex_lock(&w->lock);
    w->stopping = true;
    pthread_cond_broadcast(&w->changed);
    pthread_mutex_unlock(&w->lock);
    pthread_join(w->thread, nullptr);
    delete w;
}

}  // namespace morvanta
