#include "ui/pane_node.h"

void PaneNode::exchange(DExchange& ex) {
  ex.Double(weight, kIdWeight, kMaskFileOnly);
  ex.Bool(visible, kIdVisible, kMaskVisible);
  ex.Number(maximisedChild, kIdMaximisedChild, kMaskFileOnly);
  ex.Int32(orientation, kIdOrientation, kMaskFileOnly);
}
