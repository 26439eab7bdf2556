// SplitPaneManager: the tree of panes that divides the main window, and the
// arithmetic behind it: weighted layout with maximised children, the bars
// between panes (hit test, dragging), showing and hiding panes, and the
// current pane that has the keyboard focus.
//
// Panes are addressed by their index in the manager's collection; index 0 is
// the root, which exists from the start. The manager knows nothing about the
// toolkit: it hands rectangles to PaneWindow objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/pane_geometry.h"
#include "ui/pane_node.h"
#include "ui/pane_window.h"

class SplitPaneManager : public DObject {
 public:
  static constexpr int32_t kClassId = 102;
  static constexpr int32_t kCmdNextPane = 179;
  static constexpr int32_t kCmdPreviousPane = 180;

  explicit SplitPaneManager(int32_t rootPaneId = 0);
  // Pane nodes point back at their manager.
  SplitPaneManager(const SplitPaneManager&) = delete;
  SplitPaneManager& operator=(const SplitPaneManager&) = delete;

  int32_t classId() const override { return kClassId; }
  // Lists every pane node as a nested object, root first, in tree order.
  void exchange(DExchange& ex) override;
  // Commands 179 and 180: next and previous pane.
  void declareCommands(DCommandDeclarer& d) override;
  int32_t execute(CommandCall& call) override;
  int32_t isEnabled(CommandCall& call) override;

  // Building the tree. Both return the new pane's index, or -1 when the
  // parent does not exist. New panes are visible, with no maximised child.
  int32_t AddContainerPane(int32_t parent, double weight, int32_t orientation, int32_t paneId);
  int32_t AddWindowPane(int32_t parent, double weight, PaneWindow* window);

  size_t PaneCount() const { return nodes_.size(); }
  const PaneNode& Pane(int32_t pane) const { return *nodes_[pane]; }
  PaneNode& Pane(int32_t pane) { return *nodes_[pane]; }
  bool IsPane(int32_t pane) const { return pane >= 0 && size_t(pane) < nodes_.size(); }
  // Index of the pane with the given id, or -1.
  int32_t FindPane(int32_t paneId) const;
  // Panes in tree order (depth first, parents before children).
  std::vector<int32_t> TreeOrder() const;
  // True when pane lies inside ancestor or is ancestor itself.
  bool IsInside(int32_t pane, int32_t ancestor) const;

  void SetClientSize(int32_t width, int32_t height);
  void SetTopOffset(int32_t top) { top_ = top; }
  void SetMargin(int32_t margin) { margin_ = margin; }
  void SetOrientation(int32_t pane, int32_t orientation) { nodes_[pane]->orientation = orientation; }

  // Recomputes every pane rectangle (two placement passes) and places the
  // pane windows whose rectangle or visibility changed.
  void Layout();

  // The pane whose bar lies under the point, or -1.
  int32_t HitTest(PanePoint pt) const;
  PaneCursor CursorAt(PanePoint pt) const;

  // Dragging a bar. BeginDrag answers whether a bar was grabbed; DragTo
  // answers the bar position the pointer stands for (nothing changes until
  // EndDrag applies it).
  bool BeginDrag(PanePoint pt);
  int32_t DragTo(PanePoint pt) const;
  void EndDrag(PanePoint pt);
  int32_t DraggedPane() const { return dragged_; }
  bool Dragging() const { return dragging_; }

  // Moves pane's bar to p, pushing the neighbouring bars along so every shown
  // sibling keeps its minimum extent, turns the bars into weights and lays out.
  void ApplyBarPosition(int32_t pane, int32_t p);

  void ToggleMaximise(int32_t pane);
  void ShowPane(int32_t pane);
  void HidePane(int32_t pane);
  void SetVisible(int32_t pane, bool on);

  int32_t CurrentPane() const { return current_; }
  // Makes the pane current and gives its window the focus (-1 clears).
  void SetCurrentPane(int32_t pane);
  // Next and previous pane commands; available only with a current pane.
  bool CanSwitchPane() const { return current_ >= 0; }
  bool NextPane();
  bool PreviousPane();

  // Called when hiding a pane leaves no pane that can take the focus.
  std::function<void()> onContextCleared;

 private:
  void PlaceAll();
  void ComputeShown(int32_t pane, bool ancestorsVisible);
  void PlaceChildren(int32_t pane);
  void RecomputeWeights(int32_t parent);
  void PlaceWindows();
  std::vector<int32_t> ShownChildren(int32_t pane) const;
  int32_t EffectiveMaximised(const PaneNode& n) const;
  int32_t PositionInParent(int32_t pane) const;
  int32_t Start(const PaneNode& n) const;
  int32_t FarEdge(const PaneNode& n) const;
  // The shown window pane after (step 1) or before (step -1) pane in tree
  // order, wrapping around; -1 when there is none.
  int32_t StepPane(int32_t pane, int step, bool needFocus) const;

  std::vector<std::unique_ptr<PaneNode>> nodes_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t top_ = 0;
  int32_t margin_ = 0;
  int32_t dragged_ = -1;
  int32_t grabOffset_ = 0;
  bool dragging_ = false;
  int32_t current_ = -1;
};
