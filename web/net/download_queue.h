// DownloadQueue: holds the download jobs and advances each in steps on the
// thread that ticks it (the user-interface thread), while their blocking
// work runs on the WorkerPool.
//
// The host loop calls Tick() while it returns true. When no job result waits
// and no job can start, the host sleeps: a headless host in WaitForWork(),
// a window host until the wake hook (called on a worker thread) posts it an
// event. Nothing polls.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "web/net/job_runner.h"
#include "web/net/worker_pool.h"

// Raised by a job's step code to end the current transfer early; caught by
// the same job's step, so it never crosses threads.
struct SmStopDownload {};

class DownloadQueue {
 public:
  DownloadQueue();
  // Waits for work still running, then deletes every job.
  ~DownloadQueue();
  DownloadQueue(const DownloadQueue&) = delete;
  DownloadQueue& operator=(const DownloadQueue&) = delete;

  // Appends a job (the queue owns it). With startNow it starts before every
  // job that waits; otherwise after them.
  QueuedJob* Add(std::unique_ptr<QueuedJob> job, bool startNow = false);
  // One scheduling pass; false when no job waits or runs any more (the
  // worker threads have ended then).
  bool Tick();
  // Removes the job at index. A started job is not removed: its runner is
  // marked Cancelled and, with notify, its Stop() is called; the result is
  // false. A job that has not started is deleted at once; true. The last
  // job of the table takes the removed job's index (O(1); walks that remove
  // go from the last index down).
  bool Remove(int32_t index, bool notify);

  // Sleeps until a job result waits or a job can start, at most timeout;
  // true when there is something to tick.
  bool WaitForWork(std::chrono::milliseconds timeout);
  // Any thread: the current (or next) WaitForWork() returns at once, so the
  // host can look at something of its own (a signal, say).
  void WakeWaiter();
  bool HasWork();
  // Called on a worker thread whenever a result is handed back or a worker
  // became free: the host wakes and ticks.
  void SetWakeHook(std::function<void()> hook);

  // Threaded (the default) or synchronous: a synchronous tick runs one job
  // to its end at once, its work inline.
  void SetThreaded(bool threaded) { threaded_ = threaded; }
  bool Threaded() const { return threaded_; }

  int32_t Count() const { return static_cast<int32_t>(jobs_.size()); }
  // The jobs in table order; finishing or removing a job moves the last one
  // into its place.
  QueuedJob* JobAt(int32_t index) const;
  // Index of the next job that has not started, -1 when none.
  int32_t NextIndex() const;
  int32_t WaitingCount() const { return static_cast<int32_t>(waiting_.size()); }

  WorkerPool& Pool() { return pool_; }
  void SetMaxThreads(int32_t n) { pool_.SetMaxThreads(n); }
  int32_t FreeSlots() const { return pool_.FreeSlots(); }

 private:
  void HandBack(JobRunner* runner);  // worker thread
  void SlotFreed();                  // worker thread
  void AppendFinished(JobRunner* runner);
  JobRunner* TakeFinished();
  int32_t StepOnce(QueuedJob* job);
  void StepRunner(JobRunner* runner);
  void RunToEnd(JobRunner* runner);
  void Finish(JobRunner* runner);
  void Drop(size_t index);
  bool ReadyLocked();

  // A job with its runner while it is started.
  struct Entry {
    std::unique_ptr<QueuedJob> job;
    std::unique_ptr<JobRunner> runner;
  };
  std::vector<Entry> jobs_;
  std::list<QueuedJob*> waiting_;
  bool threaded_ = true;

  std::mutex finishedLock_;
  std::condition_variable finishedReady_;
  JobRunner* finishedHead_ = nullptr;
  JobRunner* finishedTail_ = nullptr;
  std::function<void()> wakeHook_;  // guarded by finishedLock_
  bool woken_ = false;              // guarded by finishedLock_

  WorkerPool pool_;
};
