/*
 * Implements the split-pane tree. Nodes live in nodes_ by index, with the root at 0, and are
 * linked by parent and child indices. Layout places the tree from the weights, turns the resulting
 * bars back into weights clamped to the minimum extent, places it again and then hands changed
 * rectangles to the windows. A bar is the far edge of a shown child; HitTest and the drag calls
 * find and move it, and EndDrag passes the new position to ApplyBarPosition, which pushes the
 * neighbouring bars along and lays out again. Showing and hiding change the visible flags and
 * clear maximised children, and the current pane moves in tree order.
 */
#include "ui/pane_manager.h"

#include <algorithm>

#include "ui/command_call.h"

SplitPaneManager::SplitPaneManager(int32_t rootPaneId) {
  // The root is created here, so index 0 always exists and IsPane(0) holds.
  nodes_.push_back(std::make_unique<PaneNode>(rootPaneId));
  nodes_[0]->manager = this;
  nodes_[0]->self = 0;
}

void SplitPaneManager::declareCommands(DCommandDeclarer& d) {
  d.Function(kCmdNextPane, kMaskPersist);
  d.Function(kCmdPreviousPane, kMaskPersist);
}

int32_t SplitPaneManager::execute(CommandCall& call) {
  switch (call.CurrentId()) {
    case kCmdNextPane: NextPane(); return 1;
    case kCmdPreviousPane: PreviousPane(); return 1;
    default: return DObject::execute(call);
  }
}

int32_t SplitPaneManager::isEnabled(CommandCall& call) {
  switch (call.CurrentId()) {
    case kCmdNextPane:
    case kCmdPreviousPane: return CanSwitchPane() ? 1 : 0;
    default: return DObject::isEnabled(call);
  }
}

void SplitPaneManager::exchange(DExchange& ex) {
  // Only each node's own members are exchanged, not the parent and child links; the node order is
  // the tree order.
  for (int32_t pane : TreeOrder()) ex.Object(*nodes_[pane], kMaskPersist);
}

int32_t SplitPaneManager::AddContainerPane(int32_t parent, double weight, int32_t orientation,
                                           int32_t paneId) {
  // An invalid parent returns -1 before any node is created.
  if (!IsPane(parent)) return -1;
  auto node = std::make_unique<PaneNode>(paneId);
  node->manager = this;
  // self is the size before the push, so it always equals the returned index.
  node->self = int32_t(nodes_.size());
  node->parent = parent;
  node->weight = weight;
  node->orientation = orientation;
  int32_t index = int32_t(nodes_.size());
  nodes_.push_back(std::move(node));
  nodes_[parent]->children.push_back(index);
  return index;
}

int32_t SplitPaneManager::AddWindowPane(int32_t parent, double weight, PaneWindow* window) {
  if (!window) return -1;
  // A window pane is a node with orientation 0 whose id comes from its window; the window is
  // attached only if the parent exists.
  int32_t index = AddContainerPane(parent, weight, 0, window->paneId());
  if (index >= 0) nodes_[index]->window = window;
  return index;
}

int32_t SplitPaneManager::FindPane(int32_t paneId) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i]->paneId() == paneId) return int32_t(i);
  return -1;
}

std::vector<int32_t> SplitPaneManager::TreeOrder() const {
  std::vector<int32_t> order;
  // A preorder walk with an explicit stack. Pushing the children in reverse pops the first child
  // first: if the root has children [1, 2] and 1 has [3], the order is 0, 1, 3, 2.
  std::vector<int32_t> stack{0};
  while (!stack.empty()) {
    int32_t p = stack.back();
    stack.pop_back();
    order.push_back(p);
    const auto& ch = nodes_[p]->children;
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }
  return order;
}

bool SplitPaneManager::IsInside(int32_t pane, int32_t ancestor) const {
  // The walk ends at the root, whose parent is -1 and so fails IsPane.
  for (int32_t p = pane; IsPane(p); p = nodes_[p]->parent)
    if (p == ancestor) return true;
  return false;
}

void SplitPaneManager::SetClientSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  Layout();
}

std::vector<int32_t> SplitPaneManager::ShownChildren(int32_t pane) const {
  std::vector<int32_t> out;
  for (int32_t c : nodes_[pane]->children)
    if (nodes_[c]->shown) out.push_back(c);
  return out;
}

// A maximised child counts only while it exists and is shown; otherwise the
// parent is laid out by weight (a stale index must not collapse every child).
int32_t SplitPaneManager::EffectiveMaximised(const PaneNode& n) const {
  int32_t m = n.maximisedChild;
  // maximisedChild is a position among the children, not a node index; an out-of-range position
  // counts as none.
  if (m < 0 || size_t(m) >= n.children.size()) return -1;
  return nodes_[n.children[m]]->shown ? n.children[m] : -1;
}

int32_t SplitPaneManager::PositionInParent(int32_t pane) const {
  const PaneNode& n = *nodes_[pane];
  if (!IsPane(n.parent)) return -1;
  const auto& ch = nodes_[n.parent]->children;
  auto it = std::find(ch.begin(), ch.end(), pane);
  return it == ch.end() ? -1 : int32_t(it - ch.begin());
}

int32_t SplitPaneManager::Start(const PaneNode& n) const {
  return n.Vertical() ? n.rect.top : n.rect.left;
}

int32_t SplitPaneManager::FarEdge(const PaneNode& n) const {
  return n.Vertical() ? n.rect.bottom : n.rect.right;
}

void SplitPaneManager::Layout() {
  // The first pass sets bars from the weights, and RecomputeWeights then clamps them to minimum
  // extents and rewrites the weights. Parents with a maximised child are skipped, since their bars
  // do not reflect the weights. The second pass places the tree from the corrected weights.
  PlaceAll();
  for (int32_t pane : TreeOrder()) {
    const PaneNode& n = *nodes_[pane];
    if (!n.HasWindow() && EffectiveMaximised(n) < 0) RecomputeWeights(pane);
  }
  PlaceAll();
  PlaceWindows();
}

void SplitPaneManager::PlaceAll() {
  PaneNode& root = *nodes_[0];
  // The root spans margin_ beyond the client area on every side and starts at top_.
  root.rect = {-margin_, top_ - margin_, width_ + margin_, height_ + margin_};
  // The root's children are always laid out by weight.
  root.maximisedChild = -1;
  root.bar = root.rect.bottom;
  root.lastShown = false;
  ComputeShown(0, true);
  // The root counts as shown even when none of its children are.
  root.shown = true;
  PlaceChildren(0);
}

void SplitPaneManager::ComputeShown(int32_t pane, bool ancestorsVisible) {
  PaneNode& n = *nodes_[pane];
  // The root's own visible flag is ignored.
  const bool requested = ancestorsVisible && (pane == 0 || n.visible);
  bool any = false;
  for (int32_t c : n.children) {
    ComputeShown(c, requested);
    any = any || nodes_[c]->shown;
  }
  // A container counts only while it is requested itself and has a shown
  // child, so hiding a container hides its whole subtree.
  n.shown = requested && (n.HasWindow() || any);
  // Only shown children count, so a hidden sibling's share goes to the others.
  n.weightSum = 0.0;
  n.shownCount = 0;
  for (int32_t c : n.children) {
    if (!nodes_[c]->shown) continue;
    n.weightSum += nodes_[c]->weight;
    ++n.shownCount;
  }
}

void SplitPaneManager::PlaceChildren(int32_t pane) {
  PaneNode& p = *nodes_[pane];
  const bool vertical = p.Vertical();
  const int32_t length = vertical ? p.rect.Height() : p.rect.Width();
  const int32_t n = p.shownCount;
  // When the extent is too small, the children overflow the parent rather than drop below their
  // minimum: a length of 50 with 3 children gives a = 63.
  const int32_t a = std::max(length, kPaneMinExtent * n);
  p.available = a;
  const int32_t start = Start(p);
  const int32_t maxed = EffectiveMaximised(p);
  // Weights that sum to nothing (all zero or negative) share the extent equally.
  const bool byCount = !(p.weightSum > 0.0);

  int32_t prev = start;
  double w = 0.0;
  int32_t k = 0;
  int32_t last = -1;
  for (int32_t c : p.children) {
    PaneNode& child = *nodes_[c];
    child.lastShown = false;
    if (!child.shown) continue;
    ++k;
    w += child.weight;
    int32_t far;
    if (maxed < 0) {
      // The share is cumulative, so rounding never builds up and the last child ends at start + a.
      // With a = 600 and weights 1 and 2, the bars fall at start + 200 and start + 600.
      double share = byCount ? double(k) / n : w / p.weightSum;
      far = start + int32_t(share * (a + 0.5));
    } else if (c == maxed) {
      // A maximised child takes everything the others' minimum strips leave: a = 600 with n = 3
      // gives it 600 - 42 = 558.
      far = prev + a - (n - 1) * kPaneMinExtent;
    } else {
      far = prev + kPaneMinExtent;
    }
    if (vertical) {
      child.rect = {p.rect.left, prev, p.rect.right, far};
    } else {
      child.rect = {prev, p.rect.top, far, p.rect.bottom};
    }
    child.bar = far;
    prev = far;
    last = c;
  }
  // The last shown child's bar is the parent's far edge, which HitTest never offers for dragging.
  if (last >= 0) nodes_[last]->lastShown = true;
  for (int32_t c : p.children)
    if (nodes_[c]->shown) PlaceChildren(c);
}

void SplitPaneManager::RecomputeWeights(int32_t parent) {
  PaneNode& p = *nodes_[parent];
  std::vector<int32_t> shown = ShownChildren(parent);
  const int32_t n = int32_t(shown.size());
  // Before the first placement, available is 0, so nothing is rewritten.
  if (n == 0 || p.available <= 0) return;
  const int32_t start = Start(p);
  const int32_t far = FarEdge(p);
  // From the far end backwards: the k-th bar from the last leaves room for k panes.
  for (int32_t i = n - 1; i >= 0; --i) {
    // With far = 600 and n = 3, the bars are capped at 558, 579 and 600.
    int32_t limit = far - kPaneMinExtent * (n - 1 - i);
    int32_t& bar = nodes_[shown[i]]->bar;
    bar = std::min(bar, limit);
  }
  // From the start forwards: every pane keeps its minimum, none beyond the extent.
  int32_t prev = start;
  for (int32_t i = 0; i < n; ++i) {
    int32_t& bar = nodes_[shown[i]]->bar;
    bar = std::max(bar, prev + kPaneMinExtent);
    bar = std::min(bar, start + p.available);
    prev = bar;
  }
  // When the weights sum to nothing, n stands in as the total, so each pane's new weight is its
  // count share.
  const double total = p.weightSum > 0.0 ? p.weightSum : double(n);
  prev = start;
  for (int32_t i = 0; i < n; ++i) {
    PaneNode& c = *nodes_[shown[i]];
    // The weight is proportional to the extent: 200 pixels of 600 with a total of 3 gives 1.0.
    c.weight = double(c.bar - prev) / p.available * total;
    prev = c.bar;
  }
}

void SplitPaneManager::PlaceWindows() {
  for (auto& node : nodes_) {
    PaneNode& n = *node;
    if (!n.window) continue;
    // The inset keeps the window off the grab band around its bars.
    PaneRect r = n.rect.Inset(kPaneGrabTolerance);
    // A window whose rectangle and visibility are unchanged is not placed again.
    if (n.placed && r == n.placedRect && n.shown == n.placedVisible) continue;
    n.placed = true;
    n.placedRect = r;
    n.placedVisible = n.shown;
    n.window->place(r, n.shown);
  }
}

int32_t SplitPaneManager::HitTest(PanePoint pt) const {
  for (int32_t pane : TreeOrder()) {
    const PaneNode& n = *nodes_[pane];
    // Skips the root, hidden panes and the last shown child, whose far edge is not a bar.
    if (!IsPane(n.parent) || !n.shown || n.lastShown) continue;
    const PaneNode& p = *nodes_[n.parent];
    const int32_t t = kPaneGrabTolerance;
    bool hit;
    if (p.Vertical()) {
      // The band is 4 pixels wide, [bottom - 2, bottom + 2), and leaves 2 pixels free at each end
      // along the bar.
      hit = n.rect.bottom - t <= pt.y && pt.y < n.rect.bottom + t &&
            p.rect.left + t <= pt.x && pt.x < p.rect.right - t;
    } else {
      hit = n.rect.right - t <= pt.x && pt.x < n.rect.right + t &&
            p.rect.top + t <= pt.y && pt.y < p.rect.bottom - t;
    }
    if (hit) return pane;
  }
  return -1;
}

PaneCursor SplitPaneManager::CursorAt(PanePoint pt) const {
  // During a drag the sizing cursor stays even when the pointer leaves the band.
  int32_t pane = dragged_ >= 0 ? dragged_ : HitTest(pt);
  if (pane < 0) return PaneCursor::kArrow;
  return nodes_[nodes_[pane]->parent]->Vertical() ? PaneCursor::kSizeNorthSouth
                                                   : PaneCursor::kSizeWestEast;
}

bool SplitPaneManager::BeginDrag(PanePoint pt) {
  int32_t pane = HitTest(pt);
  if (pane < 0) return false;
  PaneNode& n = *nodes_[pane];
  PaneNode& p = *nodes_[n.parent];
  // A drag cancels the parent's maximised child, so the drop is laid out by weight.
  p.maximisedChild = -1;
  dragged_ = pane;
  // The offset stops the bar jumping to the pointer: grabbing at y 203 on a bar at 200 gives 3, so
  // a later pointer at 253 stands for a bar at 250.
  grabOffset_ = (p.Vertical() ? pt.y : pt.x) - n.bar;
  dragging_ = true;
  return true;
}

int32_t SplitPaneManager::DragTo(PanePoint pt) const {
  if (dragged_ < 0) return 0;
  const PaneNode& p = *nodes_[nodes_[dragged_]->parent];
  return (p.Vertical() ? pt.y : pt.x) - grabOffset_;
}

void SplitPaneManager::EndDrag(PanePoint pt) {
  if (dragged_ < 0) return;
  int32_t pane = dragged_;
  // The drag state is read before it is reset, so the position is computed from the same grab.
  bool apply = dragging_;
  int32_t p = DragTo(pt);
  dragged_ = -1;
  dragging_ = false;
  if (apply) ApplyBarPosition(pane, p);
}

void SplitPaneManager::ApplyBarPosition(int32_t pane, int32_t p) {
  if (!IsPane(pane) || !IsPane(nodes_[pane]->parent)) return;
  int32_t parent = nodes_[pane]->parent;
  std::vector<int32_t> shown = ShownChildren(parent);
  auto it = std::find(shown.begin(), shown.end(), pane);
  if (it == shown.end()) return;
  const int32_t j = int32_t(it - shown.begin());
  const int32_t n = int32_t(shown.size());
  nodes_[pane]->bar = p;
  // The bars before the dragged one are pushed back and the bars after it forward: with p = 100,
  // the bar before must be at most 79 and the bar after at least 121.
  for (int32_t d = 1; j - d >= 0; ++d) {
    int32_t& bar = nodes_[shown[j - d]]->bar;
    bar = std::min(bar, p - kPaneMinExtent * d);
  }
  for (int32_t d = 1; j + d < n; ++d) {
    int32_t& bar = nodes_[shown[j + d]]->bar;
    bar = std::max(bar, p + kPaneMinExtent * d);
  }
  // RecomputeWeights also clamps the pushed bars to the parent's extent before turning them into
  // weights.
  RecomputeWeights(parent);
  Layout();
}

void SplitPaneManager::ToggleMaximise(int32_t pane) {
  if (!IsPane(pane) || !IsPane(nodes_[pane]->parent)) return;
  PaneNode& p = *nodes_[nodes_[pane]->parent];
  int32_t pos = PositionInParent(pane);
  // Toggling the maximised child a second time restores the weighted layout.
  p.maximisedChild = p.maximisedChild == pos ? -1 : pos;
  Layout();
}

void SplitPaneManager::ShowPane(int32_t pane) {
  if (!IsPane(pane)) return;
  // Every ancestor up to the root is made visible, since a hidden container hides its whole
  // subtree.
  for (int32_t p = pane; IsPane(p); p = nodes_[p]->parent) {
    nodes_[p]->visible = true;
    int32_t parent = nodes_[p]->parent;
    if (IsPane(parent)) {
      PaneNode& pn = *nodes_[parent];
      // An ancestor that maximises a different child would shrink this branch to a minimum strip,
      // so its maximised child is cleared.
      if (pn.maximisedChild >= 0 && pn.maximisedChild != PositionInParent(p)) pn.maximisedChild = -1;
    }
  }
  Layout();
}

void SplitPaneManager::HidePane(int32_t pane) {
  if (!IsPane(pane)) return;
  PaneNode& n = *nodes_[pane];
  n.visible = false;
  if (IsPane(n.parent)) {
    PaneNode& p = *nodes_[n.parent];
    if (p.maximisedChild >= 0 && p.maximisedChild == PositionInParent(pane)) p.maximisedChild = -1;
  }
  // Layout runs first so the shown flags reflect the hiding before StepPane searches.
  Layout();
  if (current_ >= 0 && IsInside(current_, pane)) {
    // The focus moves only to a shown pane whose window accepts focus.
    int32_t next = StepPane(current_, 1, true);
    if (next >= 0) {
      SetCurrentPane(next);
    } else {
      current_ = -1;
      if (onContextCleared) onContextCleared();
    }
  }
}

void SplitPaneManager::SetVisible(int32_t pane, bool on) {
  if (!IsPane(pane)) return;
  nodes_[pane]->visible = on;
  if (on) {
    ShowPane(pane);
    // A container has no window to take the focus: its first shown pane
    // with a window becomes current instead.
    int32_t target = pane;
    if (!nodes_[pane]->window) {
      // The first match in tree order is the first descendant in preorder.
      for (int32_t p : TreeOrder()) {
        if (nodes_[p]->window && nodes_[p]->shown && IsInside(p, pane)) {
          target = p;
          break;
        }
      }
    }
    SetCurrentPane(target);
  } else {
    HidePane(pane);
  }
}

void SplitPaneManager::SetCurrentPane(int32_t pane) {
  current_ = IsPane(pane) ? pane : -1;
  if (current_ >= 0 && nodes_[current_]->window) nodes_[current_]->window->takeFocus();
}

int32_t SplitPaneManager::StepPane(int32_t pane, int step, bool needFocus) const {
  std::vector<int32_t> order = TreeOrder();
  const int32_t n = int32_t(order.size());
  // A pane not found, such as -1, starts the search from the root's position.
  int32_t at = int32_t(std::find(order.begin(), order.end(), pane) - order.begin());
  if (at >= n) at = 0;
  // Running i up to n lets the pane itself be the last candidate, so a single window pane steps to
  // itself.
  for (int32_t i = 1; i <= n; ++i) {
    // The double modulo keeps negative steps in range: at 0 with step -1 and n 5 gives 4.
    int32_t cand = order[((at + step * i) % n + n) % n];
    const PaneNode& c = *nodes_[cand];
    if (!c.window || !c.shown) continue;
    if (needFocus && !c.window->acceptsFocus()) continue;
    return cand;
  }
  return -1;
}

bool SplitPaneManager::NextPane() {
  if (!CanSwitchPane()) return false;
  // Unlike HidePane, this stepping ignores whether the window accepts focus.
  int32_t next = StepPane(current_, 1, false);
  if (next < 0) return false;
  SetCurrentPane(next);
  return true;
}

bool SplitPaneManager::PreviousPane() {
  if (!CanSwitchPane()) return false;
  int32_t prev = StepPane(current_, -1, false);
  if (prev < 0) return false;
  SetCurrentPane(prev);
  return true;
}
