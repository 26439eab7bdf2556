/*
 * Exchanges kind, id and index under kMaskFileOnly; the resolved object is never exchanged.
 */
#include "ui/path_step.h"

void PathStep::exchange(DExchange& ex) {
  ex.Int32(kind, kMemberStepKind, kMaskFileOnly);
  ex.Int32(id, kMemberStepId, kMaskFileOnly);
  ex.Int32(index, kMemberStepIndex, kMaskFileOnly);
}
