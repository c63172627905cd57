#pragma once
// A thread of its own that runs one job at a time, in the order they are given: the caller
// goes on with its work while the last job runs.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tessaly {

class JobThread {
public:
    JobThread();
    // Waits for the job that runs, then ends the thread.
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Waits until the job given before has ended, then starts `job`.
    void Start(std::function<void()> job);
    // Waits until the job given last has ended, and hands out the first exception that a job
    // threw since the last call (a failure ends that job only), or none.
    std::exception_ptr Wait();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_; // empty when none waits or runs
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // started last, when everything it uses is there
};

} // namespace tessaly
