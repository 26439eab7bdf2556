// KeywordTable: words with ids, found through an open-addressing hash index
// with a fixed number of slots chosen by the owner. Lookups are exact.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KeywordTable {
 public:
  explicit KeywordTable(size_t slots);

  // Appends the entry and indexes it in the first free slot from the name's
  // hash on. Entries beyond the slot count are kept but not found.
  void Add(std::string_view name, int32_t id);
  std::optional<int32_t> Find(std::string_view name) const;
  int32_t FindOr(std::string_view name, int32_t none) const {
    auto id = Find(name);
    return id ? *id : none;
  }
  size_t Size() const { return entries_.size(); }
  size_t SlotCount() const { return slots_.size(); }

 private:
  size_t Hash(std::string_view name) const;
  struct Entry {
    std::string name;
    int32_t id;
  };
  std::vector<Entry> entries_;
  std::vector<int32_t> slots_;  // entry index, -1 when free
};
