// PathStep: one element of an ObjectPath.
#pragma once

#include <cstdint>

#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/command_ids.h"

class PathStep : public DObject {
 public:
  enum Kind : int32_t {
    kMember = 1,  // go to the member with this id, or the nested object with this class id
    kValue = 2,   // last step of a path that is called with a value
  };

  PathStep() = default;
  PathStep(int32_t kind, int32_t id, int32_t index = -1, DObject* object = nullptr)
      : kind(kind), id(id), index(index), object(object) {}

  int32_t classId() const override { return kClassPathStep; }
  void exchange(DExchange& ex) override;

  // Same kind, id and index; the resolved object is not compared.
  bool SameAddress(const PathStep& o) const {
    return kind == o.kind && id == o.id && index == o.index;
  }

  int32_t kind = kMember;
  int32_t id = 0;
  int32_t index = -1;            // element inside an array member, -1 = none
  DObject* object = nullptr;     // what the step resolved to; not owned
};
