// FindOrAdd on a page table of 1,000,000 rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "research/page_table.h"
#include "web/url.h"

namespace {

constexpr int kRows = 1000000;

// Uses 97 hosts and 1013 directories, and the page number is unique, so every i gives a distinct
// address. For example, i = 1000 gives host30, dir1000 and page1000.
std::string UrlOf(int i) {
  return "http://host" + std::to_string(i % 97) + ".example/dir" + std::to_string(i % 1013) + "/page" +
         std::to_string(i) + ".htm";
}

// Built once, on first use, and shared by every benchmark in this file. Rows added by
// BM_FindOrAddNewRows stay in the table for later runs.
DPageTable& Table() {
  static std::unique_ptr<DPageTable> table = [] {
    auto t = std::make_unique<DPageTable>();
    for (int i = 0; i < kRows; ++i) t->FindOrAdd(UrlOf(i), 0);
    return t;
  }();
  return *table;
}

// Links as the page analysis hands them over: resolved, Full set.
void BM_FindOrAddResolved(benchmark::State& state) {
  DPageTable& t = Table();
  std::vector<Url> urls(4096);
  for (size_t i = 0; i < urls.size(); ++i) {
    // The step of 241 spreads the 4096 picks over the table. The largest is 4095 * 241 = 986895,
    // which is below kRows, so every lookup finds an existing row.
    urls[i].Parse(UrlOf(int(i * 241 % kRows)));
    urls[i].BuildFull();
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.FindOrAdd(urls[i], 0));
    // 4096 is a power of two, so & 4095 wraps the index back to 0 after the last entry.
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
  // Reports the table size, so it can be checked that no rows were added.
  state.counters["rows"] = double(t.Size());
}
BENCHMARK(BM_FindOrAddResolved);

// Address texts, parsed on each call.
void BM_FindOrAddText(benchmark::State& state) {
  DPageTable& t = Table();
  std::vector<std::string> texts(4096);
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = UrlOf(int(i * 241 % kRows));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.FindOrAdd(texts[i], 0));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindOrAddText);

// Case-insensitive lookups of the full text.
void BM_Find(benchmark::State& state) {
  DPageTable& t = Table();
  std::vector<std::string> texts(4096);
  // The step of 7919 does wrap. For example, i = 200 gives 1583800 % 1000000 = 583800, which still
  // names an existing row.
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = UrlOf(int(i * 7919 % kRows));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.Find(texts[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Find);

// Appending new rows to the large table (parse, local name, both indexes).
void BM_FindOrAddNewRows(benchmark::State& state) {
  DPageTable& t = Table();
  // next starts at kRows, so each address is new and every iteration adds one row. The fixed 20000
  // iterations bound how far the table grows.
  int next = kRows;
  for (auto _ : state) {
    // Building the address text is paused out, so only FindOrAdd is timed.
    state.PauseTiming();
    std::string u = UrlOf(next++);
    state.ResumeTiming();
    benchmark::DoNotOptimize(t.FindOrAdd(u, 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindOrAddNewRows)->Iterations(20000);

}  // namespace
