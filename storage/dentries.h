// Parsed entries of a container file (reader side).
//
// The reader parses the whole file into this tree before it touches the
// target object, so a format error leaves the target as it was. Every entry is
// owned by its parent and freed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/arrays.h"
#include "storage/dexchange.h"

enum EntryKind : int32_t {
  kEntryObject = 0,
  kEntryContainer = 1,
  kEntryAtom = 2,
  kEntryNull = 3,
};

// Id of every container entry.
constexpr int32_t kContainerEntryId = 0xFFFF;

// Results of a member lookup.
enum LookupResult : int {
  kLookupFound = 0,      // an entry with the id and the requested kind
  kLookupOtherKind = 1,  // an entry with the id, but of another kind
  kLookupMissing = 2,    // no entry with the id
  kLookupNull = 3,       // the id names a null entry
};

class DEntry {
 public:
  DEntry(EntryKind kind, int32_t id) : kind_(kind), id_(id) {}
  virtual ~DEntry() = default;
  EntryKind kind() const { return kind_; }
  int32_t id() const { return id_; }

 private:
  EntryKind kind_;
  int32_t id_;
};

class DObjectEntry : public DEntry {
 public:
  explicit DObjectEntry(int32_t classId) : DEntry(kEntryObject, classId) {}

  size_t count() const { return entries.Size(); }
  DEntry* At(size_t i) const { return entries[i]; }
  size_t cursor() const { return cursor_; }

  // Rotating lookup of id k with the requested kind, starting at the cursor.
  // A read lookup leaves the cursor just after the entry it decided on; a
  // presence test (advance false) leaves it on that entry. Without an entry
  // for k the cursor ends where it started. found receives the deciding entry.
  int Find(int32_t k, EntryKind kind, bool advance, DEntry** found);

  DPtrArray<DEntry> entries;

 private:
  size_t cursor_ = 0;
  // (id, position) sorted; built on the first lookup that the cursor's entry
  // does not answer, so absent or out-of-order ids cost a binary search.
  std::vector<std::pair<int32_t, uint32_t>> index_;
  bool indexed_ = false;
};

class DContainerEntry : public DEntry {
 public:
  DContainerEntry() : DEntry(kEntryContainer, kContainerEntryId) {}
  size_t count() const { return elements.Size(); }
  DPtrArray<DObjectEntry> elements;
};

// The value bytes stay in the reader's copy of the input, which outlives the
// entry tree.
class DAtomEntry : public DEntry {
 public:
  DAtomEntry(int32_t id, uint8_t type, const uint8_t* data = nullptr, size_t size = 0)
      : DEntry(kEntryAtom, id), type(type), data(data), size(size) {}
  uint8_t type;
  const uint8_t* data;
  size_t size;
};

class DNullEntry : public DEntry {
 public:
  explicit DNullEntry(int32_t id) : DEntry(kEntryNull, id) {}
};
