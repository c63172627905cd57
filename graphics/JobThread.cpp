/*
 * Runs jobs one at a time on a thread that lives as long as its object. Callers and Loop share
 * job_, guarded by mutex_, and signal each change of it through one condition variable.
 */
#include "graphics/JobThread.h"

#include <utility>

namespace tessaly {

JobThread::JobThread() : thread_([this] { Loop(); }) {}

JobThread::~JobThread() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !job_; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void JobThread::Start(std::function<void()> job) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !job_; });
        job_ = std::move(job);
    }
    changed_.notify_all();
}

std::exception_ptr JobThread::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !job_; });
    return std::exchange(failure_, nullptr);
}

void JobThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return job_ || stopping_; });
        if (!job_)
            return;
        // The job runs unlocked, but job_ stays set until it has ended, so Start, Wait and the
        // destructor keep waiting for a running job too.
        lock.unlock();
        std::exception_ptr failure;
        try {
            job_();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_)
            failure_ = failure;
        // Cleared only after the failure is stored, so a caller that Wait releases finds it.
        job_ = nullptr;
        changed_.notify_all();
    }
}

} // namespace tessaly
