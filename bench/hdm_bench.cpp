// Writing and reading a container of 100,000 objects with five members each,
// in memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/arrays.h"
#include "storage/dreader.h"
#include "storage/dwriter.h"

namespace {

// All five members are exchanged with their own ids 1 to 5 under kMaskPersist, so the writer
// stores each of them.
struct Item : DObject {
  int32_t number = 0;
  DString url;
  uint32_t flags = 0;
  int32_t time = 0;
  double weight = 0;
  int32_t classId() const override { return 70; }
  void exchange(DExchange& ex) override {
    ex.Number(number, 1, kMaskPersist);
    ex.String(url, 2, kMaskPersist);
    ex.UInt32(flags, 3, kMaskPersist);
    ex.Time(time, 4, kMaskPersist);
    ex.Double(weight, 5, kMaskPersist);
  }
};

// Holds the items in a DPtrArray that is exchanged as a single container.
struct Table : DObject {
  DPtrArray<Item> items;
  int32_t classId() const override { return 71; }
  void exchange(DExchange& ex) override { ex.Container(items, kMaskPersist); }
};

constexpr int kItems = 100000;

// Every item differs by its index, so the address strings vary in length and the number fields
// vary in value.
std::unique_ptr<Table> MakeTable() {
  auto t = std::make_unique<Table>();
  for (int i = 0; i < kItems; ++i) {
    Item* it = t->items.Add(std::make_unique<Item>());
    it->number = i;
    it->url = DString("http://www.example.org/pfad/seite" + std::to_string(i) + ".html");
    // The product is computed in unsigned arithmetic, which wraps modulo 2^32 instead of
    // overflowing.
    it->flags = static_cast<uint32_t>(i) * 2654435761u;
    it->time = 1700000000 + i;
    it->weight = i * 0.5;
  }
  return t;
}

void BM_HdmWrite(benchmark::State& state) {
  auto table = MakeTable();
  size_t bytes = 0;
  for (auto _ : state) {
    // Each iteration writes the whole table to a new string. bytes keeps the last size, which is
    // reported as a counter.
    std::string out = DWriter().SaveToMemory(*table);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HdmWrite)->Unit(benchmark::kMillisecond);

void BM_HdmRead(benchmark::State& state) {
  auto table = MakeTable();
  // The table is serialised once, outside the loop. Each iteration then loads it into a fresh
  // Table, so items never pile up.
  std::string bytes = DWriter().SaveToMemory(*table);
  for (auto _ : state) {
    Table target;
    DReader reader;
    bool ok = reader.LoadFromMemory(target, bytes);
    // A failed load, or an item count other than kItems, marks the run as an error instead of
    // timing a broken read.
    if (!ok || target.items.Size() != kItems) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(target.items.Size());
  }
}
BENCHMARK(BM_HdmRead)->Unit(benchmark::kMillisecond);

}  // namespace
