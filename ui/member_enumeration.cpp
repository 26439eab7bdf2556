/*
 * Walks an object's members through exchange and collects one PropertyRow per value member and per
 * nested object. Run starts the walk; the On callbacks add value rows, and Enter adds an object
 * row and recurses. Meanwhile path_, depth_ and flags_ track the current position.
 */
#include "ui/member_enumeration.h"

#include "storage/value_text.h"

MemberEnumeration::MemberEnumeration(const ObjectPath& base, const PropertyInfoSource& names)
    : DExchange(kModeEnumerate), names_(names), path_(base) {}

std::vector<PropertyRow> MemberEnumeration::Run(DObject& shown) {
  rows_.clear();
  depth_ = 1;
  // flags_ works as a stack, so each value row takes the state flags of the innermost object being
  // walked.
  flags_.assign(1, shown.stateFlags());
  if ((shown.modeMask() & modeMask()) != 0) shown.exchange(*this);
  // Rows are numbered after the walk, in the order they were added.
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i].index = int32_t(i);
  return std::move(rows_);
}

void MemberEnumeration::AddValueRow(int32_t id, int32_t type, const void* value) {
  PropertyRow row;
  const bool choice = type == kTypeBool || (type >= kTypeBit0 && type < kTypeBit0 + 32);
  row.kind = choice ? PropertyRowKind::kChoice : PropertyRowKind::kEdit;
  row.name = names_.Name(id);
  // depth_ starts at 1, so the members of the shown object get indent 0.
  row.indent = depth_ - 1;
  row.path = path_;
  row.path.Add(id);
  row.id = id;
  row.type = type;
  row.flags = flags_.back();
  if (value) row.value = ValueToText(type, value);
  rows_.push_back(std::move(row));
}

void MemberEnumeration::OnAtom(int32_t id, TypeCode type, void* value) {
  AddValueRow(id, type, value);
}

void MemberEnumeration::OnBit(int bit, uint32_t& flags, int32_t id) {
  // A bit outside 0..31 gives no row.
  if (bit < 0 || bit > 31) return;
  AddValueRow(id, kTypeBit0 + bit, &flags);
}

void MemberEnumeration::Enter(DObject& o) {
  PropertyRow row;
  row.kind = PropertyRowKind::kObject;
  row.name = names_.Name(o.classId());
  row.indent = depth_ - 1;
  // The object row's path ends at the object itself; its value rows then append their own id.
  row.path = path_;
  row.id = o.classId();
  row.flags = o.stateFlags();
  rows_.push_back(std::move(row));

  ++depth_;
  flags_.push_back(o.stateFlags());
  o.exchange(*this);
  flags_.pop_back();
  --depth_;
}

void MemberEnumeration::OnObject(DObject& o) {
  path_.Add(o.classId());
  Enter(o);
  path_.RemoveLast();
}

void MemberEnumeration::OnContainer(DContainerSlot& slot) {
  for (size_t i = 0; i < slot.Size(); ++i) {
    DObject* o = slot.At(i);
    // Empty slots, and elements whose mode mask excludes this walk, give no rows.
    if (!o || (o->modeMask() & modeMask()) == 0) continue;
    path_.AddIndex(int32_t(i), o->classId());
    Enter(*o);
    path_.RemoveLast();
  }
}
