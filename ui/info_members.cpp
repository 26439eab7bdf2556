/*
 * Stores per-id texts and remembered rows in a hash map. For ids without a record, lookups return
 * a shared static empty string or -1.
 */
#include "ui/info_members.h"

namespace {
// A function-local static, so the returned reference stays valid for the rest of the program.
const DString& Empty() {
  static const DString empty;
  return empty;
}
}  // namespace

const MemberInfo* MemberInfoTable::Find(int32_t id) const {
  auto it = records_.find(id);
  return it == records_.end() ? nullptr : &it->second;
}

const DString& MemberInfoTable::Name(int32_t id) const {
  const MemberInfo* r = Find(id);
  return r ? r->name : Empty();
}

const DString& MemberInfoTable::Help(int32_t id) const {
  const MemberInfo* r = Find(id);
  return r ? r->help : Empty();
}

const DString& MemberInfoTable::Third(int32_t id) const {
  const MemberInfo* r = Find(id);
  return r ? r->third : Empty();
}

void MemberInfoTable::Set(int32_t id, DString name, DString help, DString third) {
  MemberInfo& r = records_[id];
  r.name = std::move(name);
  r.help = std::move(help);
  r.third = std::move(third);
}

int32_t MemberInfoTable::Row(int32_t id) const {
  const MemberInfo* r = Find(id);
  return r ? r->row : -1;
}

// operator[] creates a record with empty texts for a new id, and a later Set keeps this row.
void MemberInfoTable::SetRow(int32_t id, int32_t row) { records_[id].row = row; }

MemberInfoTable& MemberInfoTable::Global() {
  static MemberInfoTable table;
  return table;
}
