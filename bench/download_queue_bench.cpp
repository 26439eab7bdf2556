// The download queue's bookkeeping for a large mirror: N jobs added, then
// each started and finished (one step, no transfer), in the order a run
// finishes them (not the order they were added). The cost per job should
// not grow with N.
#include <benchmark/benchmark.h>

#include <memory>

#include "web/net/download_queue.h"

namespace {

class OneStepJob : public QueuedJob {
 public:
  int32_t Step() override { return kStepDone; }
  void Work() override {}
  void Stop() override {}
};

void BM_FinishJobs(benchmark::State& state) {
  const auto n = state.range(0);
  for (auto _ : state) {
    DownloadQueue q;
    q.SetThreaded(false);
    // Every second job first, the others later: finishing leaves holes all
    // over the table.
    for (int64_t i = 0; i < n; ++i) q.Add(std::make_unique<OneStepJob>(), i % 2 == 0);
    while (q.Tick()) {
    }
    benchmark::DoNotOptimize(q.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FinishJobs)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_RemoveWaitingJobs(benchmark::State& state) {
  const auto n = state.range(0);
  for (auto _ : state) {
    DownloadQueue q;
    for (int64_t i = 0; i < n; ++i) q.Add(std::make_unique<OneStepJob>());
    // A stop walk: from the last index down, every waiting job leaves.
    for (int32_t i = q.Count() - 1; i >= 0; --i) q.Remove(i, false);
    benchmark::DoNotOptimize(q.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RemoveWaitingJobs)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
