// QueuedJob: the interface of a job in the download queue, and JobRunner,
// the record that carries a started job through the worker pool and the
// queue's finished list.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>

class JobRunner;

class QueuedJob {
 public:
  // Results of Step().
  static constexpr int32_t kStepAgain = 0;  // step me again later
  static constexpr int32_t kStepWork = 1;   // run Work() for this phase, then step me again
  static constexpr int32_t kStepDone = 2;   // finished: remove me

  virtual ~QueuedJob() = default;

  // User-interface thread: one step of the job's current Phase.
  virtual int32_t Step() = 0;
  // The blocking part of the current phase: a worker thread, or inline in
  // the synchronous mode.
  virtual void Work() = 0;
  // The job's own stop: aborts its transfer (any thread may call it).
  virtual void Stop() = 0;

  // Before each step the queue sets Phase = NextPhase and increments
  // NextPhase; a job may reset both itself (Phase 0, NextPhase 1 again).
  int32_t Phase = 0;
  int32_t NextPhase = 0;
  // The runner while the job is started, else null.
  JobRunner* Runner = nullptr;
  // Index in the queue's job table. Removing a job moves the last job of
  // the table into its place, so indexes of other jobs may change then.
  int32_t QueueIndex = -1;
  // The job's place in the queue's waiting list while it has not started.
  bool Waiting = false;
  std::list<QueuedJob*>::iterator WaitingAt;
};

// Owned by the queue (beside its job); the worker pool and the finished
// list only pass it along.
class JobRunner {
 public:
  explicit JobRunner(QueuedJob* job) : Job(job) { job->Runner = this; }
  ~JobRunner() {
    if (Job != nullptr && Job->Runner == this) Job->Runner = nullptr;
  }
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  QueuedJob* Job;
  // Set when the job was removed from the queue while its work ran; the job
  // asks it in its steps.
  std::atomic<bool> Cancelled{false};
  // Link of the finished list.
  JobRunner* Next = nullptr;
};
