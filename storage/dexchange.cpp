/*
 * Maps exchange modes to their masks and gives DExchange default hooks that only walk nested
 * objects, which RunAfterLoad uses to visit a whole tree. OnObject runs exchange() before
 * afterLoad(), so children finish their after-load before their parent.
 */
#include "storage/dexchange.h"

int32_t ModeMaskOf(int32_t mode) {
  switch (mode) {
    case kModeWrite: return 1;
    case kModeRead: return 2;
    case kModeEnumerate: return 0x18;
    case kModeSelect: return 0x40;
    case kModeUi4: return 0x80;
    case kModeUi8: return 0x800;
    case kModeAfterLoad: return 0x1000;
    case kModeUi10: return 0x2000;
    default: return 0;
  }
}

void DExchange::OnObject(DObject& o) {
  o.exchange(*this);
  if (mode_ == kModeAfterLoad) o.afterLoad(argument_);
}

void DExchange::OnOptionalObject(DOptionalSlot& slot, int32_t /*expectedClassId*/) {
  // Null optional members are skipped, and the slot's factory is never called here.
  if (DObject* o = slot.Get()) Object(*o, -1);
}

void DExchange::OnContainer(DContainerSlot& slot) {
  for (size_t i = 0; i < slot.Size(); ++i)
    if (DObject* o = slot.At(i)) Object(*o, -1);
}

bool DExchange::OnObjectById(DObject& o, int32_t /*id*/) {
  Object(o, -1);
  return true;
}

void RunAfterLoad(DObject& root, int32_t argument) {
  DExchange walk(kModeAfterLoad);
  walk.setArgument(argument);
  walk.Object(root, -1);
}
