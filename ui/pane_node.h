// PaneNode: one node of the split-pane tree. Its class id is the pane's own
// id, so a path step with the pane id reaches it.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/pane_geometry.h"

class PaneWindow;
class SplitPaneManager;

class PaneNode : public DObject {
 public:
  static constexpr int32_t kIdWeight = 29;
  static constexpr int32_t kIdVisible = 30;
  static constexpr int32_t kIdMaximisedChild = 31;
  static constexpr int32_t kIdOrientation = 34;
  // Written, read and seen by the select walk.
  static constexpr int32_t kMaskVisible = 67;

  explicit PaneNode(int32_t paneId = 0) : paneId_(paneId) {}

  int32_t classId() const override { return paneId_; }
  void exchange(DExchange& ex) override;
  // Command 30 (the visible member's id) applies the visible flag through
  // the manager once a check item or button has changed it.
  int32_t execute(CommandCall& call) override;

  int32_t paneId() const { return paneId_; }
  bool HasWindow() const { return window != nullptr; }
  bool Vertical() const { return orientation == kPaneStackVertical; }

  // Tree links: indices into the manager's pane collection.
  SplitPaneManager* manager = nullptr;  // not owned
  int32_t self = -1;
  int32_t parent = -1;
  std::vector<int32_t> children;
  PaneWindow* window = nullptr;  // not owned

  // Persisted.
  double weight = 1.0;
  bool visible = true;
  int32_t maximisedChild = -1;  // position among the children, -1 = none
  int32_t orientation = 0;

  // Computed by the layout.
  bool shown = false;
  bool lastShown = false;
  PaneRect rect;
  int32_t bar = 0;          // far edge along the parent's axis
  double weightSum = 0.0;   // of the shown children
  int32_t available = 0;    // extent available to the children
  int32_t shownCount = 0;   // number of shown children

  // What the window was last given, so unchanged windows are left alone.
  bool placed = false;
  PaneRect placedRect;
  bool placedVisible = false;

 private:
  int32_t paneId_;
};
