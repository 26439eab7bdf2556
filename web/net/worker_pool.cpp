/*
 * Runs each submitted runner's Work() on a pooled thread. A new thread starts only when none is
 * idle and the limit allows; otherwise the runner waits in handOver_ for the next worker that
 * finishes. Workers report through done_, count themselves free, then wait for queued work or the
 * stop flag. Counters, queue and ended flags share lock_, and ended threads are joined by the next
 * Submit() or by Shutdown().
 */
#include "web/net/worker_pool.h"

#include <utility>

WorkerPool::WorkerPool(std::function<void(JobRunner*)> done, std::function<void()> slotFreed)
    : done_(std::move(done)), slotFreed_(std::move(slotFreed)) {}

WorkerPool::~WorkerPool() { Shutdown(); }

void WorkerPool::Submit(JobRunner* runner) {
  JoinEnded();
  std::lock_guard<std::mutex> hold(lock_);
  if (idle_ <= 0 && threads_ < maxThreads_) {
    ++threads_;
    ++busy_;
    Worker& w = workers_.emplace_back();
    // workers_ is a list, so w's address stays valid for the thread while other workers are added
    // or spliced out.
    w.thread = std::thread(&WorkerPool::Run, this, &w, runner);
    return;
  }
  // idle_ may drop below zero here; its negative then counts queued runners that no waiting worker
  // has taken yet.
  ++busy_;
  --idle_;
  handOver_.push_back(runner);
  workReady_.notify_one();
}

void WorkerPool::Run(Worker* self, JobRunner* runner) {
  for (;;) {
    try {
      runner->Job->Work();
    } catch (...) {
      // Work() reports through its job's fields; nothing may end the worker.
    }
    // From here on the runner belongs to the queue again.
    done_(runner);
    bool surplus = false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++idle_;
      --busy_;
      if (threads_ > maxThreads_) {
        surplus = true;
        --threads_;
        --idle_;
      }
    }
    // slotFreed_ runs with lock_ released, so it may call back into the pool, for example
    // FreeSlots() or Submit(), without deadlocking.
    if (slotFreed_) slotFreed_();
    std::unique_lock<std::mutex> hold(lock_);
    if (surplus) {
      self->ended = true;
      return;
    }
    // While stopping, queued runners are still taken first; a worker ends only once handOver_ is
    // empty.
    workReady_.wait(hold, [this] { return !handOver_.empty() || stopping_; });
    if (handOver_.empty()) {
      self->ended = true;
      return;
    }
    runner = handOver_.front();
    handOver_.pop_front();
  }
}

void WorkerPool::JoinEnded() {
  std::list<Worker> ended;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      auto next = std::next(it);
      if (it->ended) ended.splice(ended.end(), workers_, it);
      it = next;
    }
  }
  for (Worker& w : ended) w.thread.join();
}

void WorkerPool::SetMaxThreads(int32_t n) {
  std::lock_guard<std::mutex> hold(lock_);
  maxThreads_ = n < 1 ? 1 : n;
}

int32_t WorkerPool::FreeSlots() const {
  std::lock_guard<std::mutex> hold(lock_);
  return maxThreads_ - busy_;
}

void WorkerPool::Shutdown() {
  std::list<Worker> all;
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    all.splice(all.end(), workers_);
  }
  workReady_.notify_all();
  // The join happens after lock_ is released, because ending workers need lock_ to leave Run().
  for (Worker& w : all) w.thread.join();
  std::lock_guard<std::mutex> hold(lock_);
  stopping_ = false;
  idle_ = 0;
  threads_ = 0;
}

int32_t WorkerPool::MaxThreads() const {
  std::lock_guard<std::mutex> hold(lock_);
  return maxThreads_;
}

int32_t WorkerPool::Busy() const {
  std::lock_guard<std::mutex> hold(lock_);
  return busy_;
}

int32_t WorkerPool::Idle() const {
  std::lock_guard<std::mutex> hold(lock_);
  return idle_;
}

int32_t WorkerPool::Threads() const {
  std::lock_guard<std::mutex> hold(lock_);
  return threads_;
}
