/*
 * Exchanges a node's weight, visible flag, maximised child and orientation, and routes the visible
 * command through the manager so that layout and focus follow the flag.
 */
#include "ui/pane_node.h"

#include "ui/command_call.h"
#include "ui/pane_manager.h"

void PaneNode::exchange(DExchange& ex) {
  ex.Double(weight, kIdWeight, kMaskFileOnly);
  ex.Bool(visible, kIdVisible, kMaskVisible);
  ex.Number(maximisedChild, kIdMaximisedChild, kMaskFileOnly);
  ex.Int32(orientation, kIdOrientation, kMaskFileOnly);
}

int32_t PaneNode::execute(CommandCall& call) {
  // manager and self are set by the manager when it creates the node; a node without them falls
  // through to DObject.
  if (call.CurrentId() == kIdVisible && manager && self >= 0) {
    manager->SetVisible(self, visible);
    return 1;
  }
  return DObject::execute(call);
}
