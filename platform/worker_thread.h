// A second thread that does one job at a time beside the caller: the data
// paths read the next piece on it while they check and write the last one,
// so that their own work hides behind the reads. Where there is none (the
// Windows build, or a thread that cannot be had), a job runs on the caller's
// thread when it is begun: the same results, one after the other.
#pragma once

namespace morvanta {

struct WorkerThread;

#ifdef _WIN32
// No worker: inline, so that Headpiece and the programs link nothing for it.
inline WorkerThread *start_worker_thread() { return nullptr; }
inline void begin_job(WorkerThread *, void (*job)(void *context), void *context) { job(context); }
inline void finish_job(WorkerThread *) {}
inline void stop_worker_thread(WorkerThread *) {}
#else
// A new worker, or null where there is none.
WorkerThread *start_worker_thread();
// Begins job(context) on the worker; with a null worker, runs it now. At most
// one job at a time: each begin is followed by a finish.
void begin_job(WorkerThread *worker, void (*job)(void *context), void *context);
// Waits until the job begun last has ended.
void finish_job(WorkerThread *worker);
// Ends the worker (null: nothing to end).
void stop_worker_thread(WorkerThread *worker);
#endif

}  // namespace morvanta
