#include "web/net/download_queue.h"

#include <algorithm>

DownloadQueue::DownloadQueue()
    : pool_([this](JobRunner* r) { HandBack(r); }, [this] { SlotFreed(); }) {}

DownloadQueue::~DownloadQueue() {
  pool_.Shutdown();
  while (JobRunner* r = TakeFinished()) delete r;
  for (auto& job : jobs_) delete job->Runner;
  jobs_.clear();
}

QueuedJob* DownloadQueue::Add(std::unique_ptr<QueuedJob> job, bool startNow) {
  QueuedJob* p = job.get();
  p->QueueIndex = static_cast<int32_t>(jobs_.size());
  jobs_.push_back(std::move(job));
  if (startNow)
    waiting_.push_front(p);
  else
    waiting_.push_back(p);
  return p;
}

QueuedJob* DownloadQueue::JobAt(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return jobs_[static_cast<size_t>(index)].get();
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
    if (!jobs_.empty()) return true;
    pool_.Shutdown();
    return false;
  }
  if (threaded_ && pool_.FreeSlots() < 1) return true;
  QueuedJob* job = waiting_.front();
  waiting_.pop_front();
  auto* runner = new JobRunner(job);
  if (threaded_)
    StepRunner(runner);
  else
    RunToEnd(runner);
  return true;
}

int32_t DownloadQueue::StepOnce(QueuedJob* job) {
  job->Phase = job->NextPhase;
  job->NextPhase += 1;
  int32_t result;
  try {
    result = job->Step();
  } catch (const SmStopDownload&) {
    // A stop the step did not catch itself: the job goes on to its next phase.
    result = QueuedJob::kStepAgain;
  }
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
  QueuedJob* job = runner->Job;
  delete runner;
  auto index = static_cast<size_t>(job->QueueIndex);
  if (index >= jobs_.size() || jobs_[index].get() != job) {
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [job](const auto& p) { return p.get() == job; });
    if (it == jobs_.end()) return;
    index = static_cast<size_t>(it - jobs_.begin());
  }
  jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index));
  for (size_t i = index; i < jobs_.size(); ++i) jobs_[i]->QueueIndex = static_cast<int32_t>(i);
}

bool DownloadQueue::Remove(int32_t index, bool notify) {
  QueuedJob* job = JobAt(index);
  if (job == nullptr) return false;
  if (job->Runner != nullptr) {
    job->Runner->Cancelled = true;
    if (notify) job->Stop();
    return false;
  }
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), job), waiting_.end());
  jobs_.erase(jobs_.begin() + index);
  for (size_t i = static_cast<size_t>(index); i < jobs_.size(); ++i)
    jobs_[i]->QueueIndex = static_cast<int32_t>(i);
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
  if (waiting_.empty()) return jobs_.empty();  // the next Tick() ends the run
  return !threaded_ || pool_.FreeSlots() >= 1;
}

bool DownloadQueue::HasWork() {
  std::lock_guard<std::mutex> hold(finishedLock_);
  return ReadyLocked();
}

bool DownloadQueue::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(finishedLock_);
  return finishedReady_.wait_for(hold, timeout, [this] { return ReadyLocked(); });
}
