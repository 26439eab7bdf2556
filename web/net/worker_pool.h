// WorkerPool: runs the blocking Work() of started jobs on a few worker
// threads and hands each runner back when its work is done.
//
// Submit() never blocks the calling (user-interface) thread: when every
// worker is busy and no new one may start, the runner waits in the pool's
// queue for the next worker that becomes free. Threads start at the first
// Submit() and end at Shutdown(), or when they finish work while more
// threads are alive than MaxThreads allows.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "web/net/job_runner.h"

class WorkerPool {
 public:
  // done(runner) is called on the worker thread after the runner's work;
  // slotFreed() after that worker counted itself free again.
  explicit WorkerPool(std::function<void(JobRunner*)> done, std::function<void()> slotFreed = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs runner->Job->Work() on a worker thread.
  void Submit(JobRunner* runner);
  // Changes the limit (at least 1); surplus workers end after their
  // current work.
  void SetMaxThreads(int32_t n);
  // MaxThreads - Busy: how many more runners may go out now.
  int32_t FreeSlots() const;
  // Lets every worker finish its work (queued runners included), ends the
  // threads and waits for them. The next Submit() starts threads again.
  void Shutdown();

  int32_t MaxThreads() const;
  int32_t Busy() const;
  int32_t Idle() const;
  int32_t Threads() const;

 private:
  struct Worker {
    std::thread thread;
    bool ended = false;  // guarded by lock_
  };

  void Run(Worker* self, JobRunner* first);
  void JoinEnded();  // caller holds no lock

  std::function<void(JobRunner*)> done_;
  std::function<void()> slotFreed_;
  mutable std::mutex lock_;
  std::condition_variable workReady_;
  std::deque<JobRunner*> handOver_;
  std::list<Worker> workers_;
  int32_t idle_ = 0;
  int32_t busy_ = 0;
  int32_t threads_ = 0;
  int32_t maxThreads_ = 4;
  bool stopping_ = false;
};
