// MemberEnumeration: the walk (exchange mode 2) that turns the members of an
// object into property rows.
//
// Rules: every value member that the walk's mode mask admits becomes a value
// row (bool members and single bits of a flags word get a choice list, every
// other type an edit field); a nested object, a present optional object and
// each element of a container become an object row named after the class,
// followed by the rows of their own members one level deeper. The shown
// object itself gets no row. Members stored in files only (mask 3) never show.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/object_path.h"
#include "ui/property_info_source.h"
#include "ui/property_row.h"

class MemberEnumeration : public DExchange {
 public:
  MemberEnumeration(const ObjectPath& base, const PropertyInfoSource& names);

  // Enumerates the members of shown (when its mode mask admits the walk)
  // and returns the rows, numbered from 0.
  std::vector<PropertyRow> Run(DObject& shown);

 protected:
  void OnAtom(int32_t id, TypeCode type, void* value) override;
  void OnBit(int bit, uint32_t& flags, int32_t id) override;
  void OnObject(DObject& o) override;
  void OnContainer(DContainerSlot& slot) override;

 private:
  void AddValueRow(int32_t id, int32_t type, const void* value);
  // An object row for o reached by the path's last step, then its members.
  void Enter(DObject& o);

  const PropertyInfoSource& names_;
  ObjectPath path_;
  std::vector<PropertyRow> rows_;
  std::vector<int32_t> flags_;  // state flags of the objects being walked
  int32_t depth_ = 1;
};
