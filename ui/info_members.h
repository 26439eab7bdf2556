// MemberInfoTable: what the user is told about a member or class id.
//
// For each id the info file gives a name (the caption in menus, tool bars and
// property lists), a help text and a third, short reference text. The property
// list remembers a row index per id for the run. An id without a record gives
// empty texts and row -1.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "base/dstring.h"
#include "ui/property_info_source.h"

struct MemberInfo {
  DString name;
  DString help;
  DString third;
  int32_t row = -1;
};

class MemberInfoTable {
 public:
  const DString& Name(int32_t id) const;
  const DString& Help(int32_t id) const;
  const DString& Third(int32_t id) const;
  const MemberInfo* Find(int32_t id) const;
  bool Has(int32_t id) const { return records_.count(id) != 0; }

  void Set(int32_t id, DString name, DString help, DString third);
  int32_t Row(int32_t id) const;
  // Remembered for the run only; an id without a record gets one.
  void SetRow(int32_t id, int32_t row);

  // Makes room for n more records without rehashing.
  void Reserve(size_t n) { records_.reserve(records_.size() + n); }
  void Clear() { records_.clear(); }
  size_t Count() const { return records_.size(); }

  // The program-wide table, filled from the info file at start-up.
  static MemberInfoTable& Global();

 private:
  std::unordered_map<int32_t, MemberInfo> records_;
};

// The member information as the property list reads it.
class MemberInfoPropertySource : public PropertyInfoSource {
 public:
  explicit MemberInfoPropertySource(MemberInfoTable& table = MemberInfoTable::Global())
      : table_(table) {}
  DString Name(int32_t id) const override { return table_.Name(id); }
  int32_t RememberedRow(int32_t id) const override { return table_.Row(id); }
  void RememberRow(int32_t id, int32_t row) override { table_.SetRow(id, row); }

 private:
  MemberInfoTable& table_;
};
