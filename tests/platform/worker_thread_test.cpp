// The worker that reads ahead: each job has ended, its results in place, when
// finish returns, jobs run in the order they were begun, and without a worker
// a job runs when it is begun.
#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvanta {
namespace test {
namespace {

struct Step {
    std::vector<int> *done;
    int number;
};

void record(void *context) {
    Step *step = static_cast<Step *>(context);
    step->done->push_back(step->number);
}

TEST(WorkerThread, JobsEndBeforeFinishReturnsInTheOrderBegun) {
    WorkerThread *worker = start_worker_thread();
#ifndef _WIN32
    ASSERT_NE(worker, nullptr);
#endif
    std::vector<int> done;
    for (int i = 0; i < 1000; ++i) {
        Step step{&done, i};
        begin_job(worker, record, &step);
        finish_job(worker);
        ASSERT_EQ(done.size(), size_t(i + 1));
        ASSERT_EQ(done.back(), i);
    }
    finish_job(worker);  // nothing begun: returns at once
    stop_worker_thread(worker);

    done.clear();
    Step now{&done, 7};
    begin_job(nullptr, record, &now);
    EXPECT_EQ(done, std::vector<int>{7});
    finish_job(nullptr);
    stop_worker_thread(nullptr);
}

}  // namespace
}  // namespace test
}  // namespace morvanta
