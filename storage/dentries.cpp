#include "storage/dentries.h"

#include <algorithm>

int DObjectEntry::Find(int32_t k, EntryKind kind, bool advance, DEntry** found) {
  *found = nullptr;
  size_t n = entries.Size();
  if (n == 0) return kLookupMissing;

  size_t pos;
  DEntry* e = entries[cursor_];
  if (e->id() == k) {
    pos = cursor_;  // the common case: members read in the order of writing
  } else {
    if (!indexed_) {
      index_.reserve(n);
      for (size_t i = 0; i < n; ++i) index_.emplace_back(entries[i]->id(), static_cast<uint32_t>(i));
      std::sort(index_.begin(), index_.end());
      indexed_ = true;
    }
    // First position of k at or after the cursor, else the first one at all
    // (the search wraps around).
    auto lo = std::lower_bound(index_.begin(), index_.end(), std::make_pair(k, uint32_t{0}));
    if (lo == index_.end() || lo->first != k) return kLookupMissing;
    auto from = std::lower_bound(lo, index_.end(), std::make_pair(k, static_cast<uint32_t>(cursor_)));
    if (from == index_.end() || from->first != k) from = lo;
    pos = from->second;
    e = entries[pos];
  }

  cursor_ = advance ? (pos + 1) % n : pos;
  *found = e;
  if (e->kind() == kind) return kLookupFound;
  if (e->kind() == kEntryNull) return kLookupNull;
  return kLookupOtherKind;
}
