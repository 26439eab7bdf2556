/*
 * Schedules download jobs: each is stepped on the ticking thread, and any Work() it requests runs
 * on the pool or inline. Runners that the pool hands back, and steps that ask to run again, go
 * onto a mutex-guarded singly linked finished list. Each Tick() takes one runner from that list
 * before it starts any waiting job. The condition variable and the wake hook let the host sleep
 * until a result is handed back or a worker slot is freed.
 */
#include "web/net/download_queue.h"


DownloadQueue::DownloadQueue()
    : pool_([this](JobRunner* r) { HandBack(r); }, [this] { SlotFreed(); }) {}

// Runners are reset before their jobs because ~JobRunner writes to its job's Runner field.
DownloadQueue::~DownloadQueue() {
  pool_.Shutdown();
  while (TakeFinished() != nullptr) {
  }
  // Runners before their jobs.
  for (auto& e : jobs_) e.runner.reset();
  jobs_.clear();
}

QueuedJob* DownloadQueue::Add(std::unique_ptr<QueuedJob> job, bool startNow) {
  QueuedJob* p = job.get();
  p->QueueIndex = static_cast<int32_t>(jobs_.size());
  jobs_.push_back(Entry{std::move(job), nullptr});
  // The stored iterator lets Remove() unlink a waiting job without searching the list.
  p->WaitingAt = startNow ? waiting_.insert(waiting_.begin(), p) : waiting_.insert(waiting_.end(), p);
  p->Waiting = true;
  return p;
}

QueuedJob* DownloadQueue::JobAt(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return jobs_[static_cast<size_t>(index)].job.get();
}

int32_t DownloadQueue::NextIndex() const { return waiting_.empty() ? -1 : waiting_.front()->QueueIndex; }

bool DownloadQueue::Tick() {
  if (JobRunner* r = TakeFinished()) {
    if (threaded_)
      StepRunner(r);
    else
      RunToEnd(r);
    return true;
  }
  if (waiting_.empty()) {
    // Started jobs are still out, so ticking goes on. Only when nothing waits or runs is the pool
    // shut down.
    if (!jobs_.empty()) return true;
    pool_.Shutdown();
    return false;
  }
  // With no free worker slot the job stays at the front of the waiting list for a later tick.
  if (threaded_ && pool_.FreeSlots() < 1) return true;
  QueuedJob* job = waiting_.front();
  waiting_.pop_front();
  job->Waiting = false;
  Entry& entry = jobs_[static_cast<size_t>(job->QueueIndex)];
  entry.runner = std::make_unique<JobRunner>(job);
  JobRunner* runner = entry.runner.get();
  if (threaded_)
    StepRunner(runner);
  else
    RunToEnd(runner);
  return true;
}

int32_t DownloadQueue::StepOnce(QueuedJob* job) {
  // Phase takes NextPhase, and NextPhase is then incremented. A job stepped with NextPhase 0
  // therefore runs phase 0, then 1, and so on.
  job->Phase = job->NextPhase;
  job->NextPhase += 1;
  int32_t result;
  try {
    result = job->Step();
  } catch (const SmStopDownload&) {
    // A stop the step did not catch itself: the job goes on to its next phase.
    result = QueuedJob::kStepAgain;
  }
  // Any result other than kStepWork or kStepDone is treated as kStepAgain.
  if (result != QueuedJob::kStepWork && result != QueuedJob::kStepDone) result = QueuedJob::kStepAgain;
  return result;
}

void DownloadQueue::StepRunner(JobRunner* runner) {
  switch (StepOnce(runner->Job)) {
    case QueuedJob::kStepWork:
      pool_.Submit(runner);
      break;
    case QueuedJob::kStepDone:
      Finish(runner);
      break;
    default:
      // kStepAgain puts the runner on the finished list, so a later Tick() steps it again.
      AppendFinished(runner);
      break;
  }
}

void DownloadQueue::RunToEnd(JobRunner* runner) {
  for (;;) {
    int32_t r = StepOnce(runner->Job);
    if (r == QueuedJob::kStepDone) break;
    if (r == QueuedJob::kStepWork) {
      try {
        runner->Job->Work();
      } catch (...) {
        // As on a worker: Work() reports through its job's fields.
      }
    }
  }
  Finish(runner);
}

void DownloadQueue::Finish(JobRunner* runner) {
  const auto index = static_cast<size_t>(runner->Job->QueueIndex);
  // The runner is compared with the one stored at its job's index, so a runner that no longer owns
  // that slot drops nothing.
  if (index < jobs_.size() && jobs_[index].runner.get() == runner) Drop(index);
}

// Deletes the job at index (its runner first) and moves the last job into
// its place.
void DownloadQueue::Drop(size_t index) {
  // Resetting the runner first clears its job's Runner field. For example, dropping index 0 of
  // three jobs moves job 2 to index 0 and leaves two jobs.
  jobs_[index].runner.reset();
  if (index + 1 != jobs_.size()) {
    jobs_[index] = std::move(jobs_.back());
    jobs_[index].job->QueueIndex = static_cast<int32_t>(index);
  }
  jobs_.pop_back();
}

bool DownloadQueue::Remove(int32_t index, bool notify) {
  QueuedJob* job = JobAt(index);
  if (job == nullptr) return false;
  if (job->Runner != nullptr) {
    job->Runner->Cancelled = true;
    if (notify) job->Stop();
    return false;
  }
  if (job->Waiting) {
    waiting_.erase(job->WaitingAt);
    job->Waiting = false;
  }
  Drop(static_cast<size_t>(index));
  return true;
}

void DownloadQueue::AppendFinished(JobRunner* runner) {
  std::lock_guard<std::mutex> hold(finishedLock_);
  runner->Next = nullptr;
  if (finishedTail_ != nullptr)
    finishedTail_->Next = runner;
  else
    finishedHead_ = runner;
  finishedTail_ = runner;
}

JobRunner* DownloadQueue::TakeFinished() {
  std::lock_guard<std::mutex> hold(finishedLock_);
  JobRunner* r = finishedHead_;
  if (r != nullptr) {
    finishedHead_ = r->Next;
    if (finishedHead_ == nullptr) finishedTail_ = nullptr;
    r->Next = nullptr;
  }
  return r;
}

void DownloadQueue::HandBack(JobRunner* runner) {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> hold(finishedLock_);
    runner->Next = nullptr;
    if (finishedTail_ != nullptr)
      finishedTail_->Next = runner;
    else
      finishedHead_ = runner;
    finishedTail_ = runner;
    // The hook is copied under the lock and called after it is released, so it may call back into
    // the queue.
    hook = wakeHook_;
  }
  finishedReady_.notify_all();
  if (hook) hook();
}

void DownloadQueue::SlotFreed() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> hold(finishedLock_);
    hook = wakeHook_;
  }
  finishedReady_.notify_all();
  if (hook) hook();
}

void DownloadQueue::SetWakeHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> hold(finishedLock_);
  wakeHook_ = std::move(hook);
}

bool DownloadQueue::ReadyLocked() {
  if (finishedHead_ != nullptr) return true;
  // With nothing waiting and no jobs left, the queue counts as ready, so the host's next Tick()
  // can return false.
  if (waiting_.empty()) return jobs_.empty();  // the next Tick() ends the run
  return !threaded_ || pool_.FreeSlots() >= 1;
}

bool DownloadQueue::HasWork() {
  std::lock_guard<std::mutex> hold(finishedLock_);
  return ReadyLocked();
}

bool DownloadQueue::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(finishedLock_);
  const bool ready = finishedReady_.wait_for(hold, timeout, [this] { return woken_ || ReadyLocked(); });
  // woken_ is reset so that one WakeWaiter() ends only one wait.
  woken_ = false;
  return ready;
}

void DownloadQueue::WakeWaiter() {
  {
    std::lock_guard<std::mutex> hold(finishedLock_);
    woken_ = true;
  }
  finishedReady_.notify_all();
}
