/*
 * Tests SplitPaneManager. Weights become cumulative bar positions, and no shown pane gets less
 * than 21 pixels (kPaneMinExtent). Further tests cover hidden and maximised panes, hit testing of
 * the bars, dragging, focus switching and the moving of focus when panes hide, tree order, the
 * members each DExchange mode visits, and a saved layout read back into a tree of the same shape.
 * Stack, Nested and Focus build the small trees the tests run on.
 */
#include "ui/pane_manager.h"

#include "storage/dreader.h"
#include "storage/dwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts placements and focus calls so that tests can tell whether the manager touched the window.
// It can refuse focus when constructed with focusable set to false.
class FakeWindow : public PaneWindow {
 public:
  explicit FakeWindow(int32_t id, bool focusable = true) : id_(id), focusable_(focusable) {}
  int32_t paneId() const override { return id_; }
  void place(const PaneRect& r, bool visible) override {
    ++places;
    rect = r;
    this->visible = visible;
  }
  bool acceptsFocus() const override { return focusable_; }
  void takeFocus() override { ++focusCount; }

  int places = 0;
  PaneRect rect;
  bool visible = false;
  int focusCount = 0;

 private:
  int32_t id_;
  bool focusable_;
};

std::string Describe(const std::vector<int32_t>& v) {
  std::string s;
  for (int32_t x : v) s += std::to_string(x) + " ";
  return s;
}

// A root stacked top to bottom holding window panes with the given weights.
struct Stack {
  SplitPaneManager m;
  std::vector<std::unique_ptr<FakeWindow>> windows;
  std::vector<int32_t> panes;

  Stack(const std::vector<double>& weights, int32_t width, int32_t height) {
    m.SetOrientation(0, kPaneStackVertical);
    for (size_t i = 0; i < weights.size(); ++i) {
      windows.push_back(std::make_unique<FakeWindow>(500 + int32_t(i)));
      panes.push_back(m.AddWindowPane(0, weights[i], windows.back().get()));
    }
    m.SetClientSize(width, height);
  }
  std::vector<int32_t> Bars() const {
    std::vector<int32_t> out;
    for (int32_t p : panes)
      if (m.Pane(p).shown) out.push_back(m.Pane(p).bar);
    return out;
  }
};

// A root laid out side by side with one container (stacked top to bottom)
// that holds three window panes: the root itself never has a maximised child.
struct Nested {
  SplitPaneManager m;
  FakeWindow w0{600}, w1{601}, w2{602};
  int32_t box;
  int32_t p[3];

  explicit Nested(int32_t height) {
    box = m.AddContainerPane(0, 1.0, kPaneStackVertical, 300);
    p[0] = m.AddWindowPane(box, 1.0, &w0);
    p[1] = m.AddWindowPane(box, 1.0, &w1);
    p[2] = m.AddWindowPane(box, 1.0, &w2);
    m.SetClientSize(80, height);
  }
  std::vector<int32_t> Extents() const {
    std::vector<int32_t> out;
    for (int32_t i : p) out.push_back(m.Pane(i).rect.Height());
    return out;
  }
};

// Bars are cumulative and rounded: with weights 1,1,1 and 100 pixels, 33.3 and 66.7 give 33 and
// 67. In the 0.01 case the first pane's share of about 0.5 pixels is raised to 21, while the later
// bars keep their weighted positions, 1.01/2.01 of 100 giving 50.
TEST(PaneLayout, WeightsGiveCumulativeBars) {
  struct Case {
    std::vector<double> weights;
    int32_t extent;
    std::vector<int32_t> bars;
  } cases[] = {
      {{1, 1, 1}, 100, {33, 67, 100}},
      {{1, 2, 1}, 100, {25, 75, 100}},
      {{0.35, 0.35, 0.3}, 200, {70, 140, 200}},
      {{1}, 57, {57}},
      // A pane too light for its minimum gets 21 pixels after the second pass.
      {{0.01, 1, 1}, 100, {21, 50, 100}},
      // More panes than fit: each keeps 21 and the stack runs past the edge.
      {{1, 1, 1}, 30, {21, 42, 63}},
      // Weights that sum to zero share the extent.
      {{0, 0}, 100, {50, 100}},
  };
  for (const Case& c : cases) {
    Stack s(c.weights, 50, c.extent);
    EXPECT_EQ(s.Bars(), c.bars) << "weights " << Describe(std::vector<int32_t>(c.weights.begin(), c.weights.end()))
                                << "extent " << c.extent << " got " << Describe(s.Bars());
  }
}

// A pane spans from the previous bar to its own bar across the parent's full width. Only the last
// shown pane in a parent is marked lastShown.
TEST(PaneLayout, RectanglesFollowBarsAndParentEdges) {
  Stack s({1, 1, 1}, 50, 100);
  const PaneNode& mid = s.m.Pane(s.panes[1]);
  EXPECT_EQ(mid.rect, (PaneRect{0, 33, 50, 67}));
  EXPECT_FALSE(s.m.Pane(s.panes[1]).lastShown);
  EXPECT_TRUE(s.m.Pane(s.panes[2]).lastShown);
}

// The root pane starts at the top offset and reaches past the client area by the margin on every
// side, giving {-2, 28, 102, 202}. Its window is placed 2 pixels inside it.
TEST(PaneLayout, TopOffsetAndMarginMoveTheRoot) {
  SplitPaneManager m;
  m.SetOrientation(0, kPaneStackVertical);
  FakeWindow w(1);
  int32_t p = m.AddWindowPane(0, 1.0, &w);
  m.SetTopOffset(30);
  m.SetMargin(2);
  m.SetClientSize(100, 200);
  EXPECT_EQ(m.Pane(0).rect, (PaneRect{-2, 28, 102, 202}));
  EXPECT_EQ(m.Pane(p).rect, (PaneRect{-2, 28, 102, 202}));
  // The window sits 2 pixels inside its pane.
  EXPECT_EQ(w.rect, (PaneRect{0, 30, 100, 200}));
}

// The hidden pane's window is placed invisible, the two remaining panes split 100 pixels at 50,
// and the last pane stays lastShown.
TEST(PaneLayout, HiddenPaneGivesItsShareToTheOthers) {
  Stack s({1, 1, 1}, 50, 100);
  s.m.HidePane(s.panes[1]);
  EXPECT_EQ(s.Bars(), (std::vector<int32_t>{50, 100}));
  EXPECT_FALSE(s.windows[1]->visible);
  EXPECT_TRUE(s.m.Pane(s.panes[2]).lastShown);
}

// The window of pane {0,0,50,50} is placed 2 pixels inside it. Another Layout with nothing changed
// does not place it again, but a new client size does.
TEST(PaneLayout, WindowsArePlacedOnlyWhenSomethingChanged) {
  Stack s({1, 1}, 50, 100);
  EXPECT_EQ(s.windows[0]->places, 1);
  EXPECT_EQ(s.windows[0]->rect, (PaneRect{2, 2, 48, 48}));
  EXPECT_TRUE(s.windows[0]->visible);
  s.m.Layout();
  EXPECT_EQ(s.windows[0]->places, 1);
  s.m.SetClientSize(60, 100);
  EXPECT_EQ(s.windows[0]->places, 2);
}

// In 300 pixels the two other panes keep a 21 pixel strip each, and the maximised one gets 300 -
// 42 = 258. Toggling it again restores 100 each.
TEST(PaneMaximise, MaximisedChildTakesAllButCaptionStrips) {
  struct Case {
    int which;
    std::vector<int32_t> extents;
  } cases[] = {{0, {258, 21, 21}}, {1, {21, 258, 21}}, {2, {21, 21, 258}}};
  for (const Case& c : cases) {
    Nested n(300);
    n.m.ToggleMaximise(n.p[c.which]);
    EXPECT_EQ(n.Extents(), c.extents) << "maximised " << c.which << " got " << Describe(n.Extents());
    n.m.ToggleMaximise(n.p[c.which]);
    EXPECT_EQ(n.Extents(), (std::vector<int32_t>{100, 100, 100})) << "restored " << c.which;
  }
}

// Toggling another child moves the maximise to it without restoring in between.
TEST(PaneMaximise, SwitchingTheMaximisedChild) {
  Nested n(300);
  n.m.ToggleMaximise(n.p[0]);
  n.m.ToggleMaximise(n.p[2]);
  EXPECT_EQ(n.Extents(), (std::vector<int32_t>{21, 21, 258}));
}

// The maximise is cleared when its pane hides, and the two remaining panes split 300 pixels
// evenly.
TEST(PaneMaximise, HidingTheMaximisedChildClearsIt) {
  Nested n(300);
  n.m.ToggleMaximise(n.p[0]);
  n.m.HidePane(n.p[0]);
  EXPECT_EQ(n.m.Pane(n.box).maximisedChild, -1);
  EXPECT_EQ(n.m.Pane(n.p[1]).rect.Height(), 150);
  EXPECT_EQ(n.m.Pane(n.p[2]).rect.Height(), 150);
}

TEST(PaneMaximise, ShowingAnotherPaneClearsTheMaximisedChild) {
  Nested n(300);
  n.m.HidePane(n.p[2]);
  n.m.ToggleMaximise(n.p[0]);
  n.m.ShowPane(n.p[2]);
  EXPECT_EQ(n.m.Pane(n.box).maximisedChild, -1);
  EXPECT_EQ(n.Extents(), (std::vector<int32_t>{100, 100, 100}));
  // Showing the maximised pane itself keeps it maximised.
  n.m.ToggleMaximise(n.p[1]);
  n.m.ShowPane(n.p[1]);
  EXPECT_EQ(n.Extents(), (std::vector<int32_t>{21, 258, 21}));
}

// A maximisedChild of 7 in a container of three children is ignored by Layout, which lays the
// panes out as if nothing were maximised.
TEST(PaneMaximise, StaleIndexFromAFileIsIgnored) {
  Nested n(300);
  n.m.Pane(n.box).maximisedChild = 7;
  n.m.Layout();
  EXPECT_EQ(n.Extents(), (std::vector<int32_t>{100, 100, 100}));
}

// The bar at y 33 hits from y 31 to 34, that is, 2 pixels above and 1 below, and only from x 2 to
// 47 of the 50 pixel width. The pointer at y 67 hits the second pane's bar, the last pane's edge
// at 99 has no bar, and a point mid-pane misses.
TEST(PaneHitTest, BandOfTwoPixelsAroundHorizontalBar) {
  Stack s({1, 1, 1}, 50, 100);  // first bar at y 33
  struct Case {
    int32_t x, y, expected;
  } cases[] = {
      {25, 31, 0},  {25, 30, -1},  // 2 above hits, 3 above does not
      {25, 34, 0},  {25, 35, -1},  // 1 below hits, 2 below does not
      {25, 33, 0},  {2, 33, 0},   {1, 33, -1}, {47, 33, 0}, {48, 33, -1},
      {25, 67, 1},  {25, 99, -1},  // the last pane has no bar
      {25, 50, -1},
  };
  for (const Case& c : cases) {
    int32_t hit = s.m.HitTest({c.x, c.y});
    int32_t want = c.expected < 0 ? -1 : s.panes[c.expected];
    EXPECT_EQ(hit, want) << "point " << c.x << "," << c.y;
  }
}

// Side by side, the bar at x 50 hits from x 48 to 51 and from y 2 to 37 of the 40 pixel height.
// The cursor changes to west-east sizing only over the bar.
TEST(PaneHitTest, VerticalBarsOfSideBySidePanes) {
  SplitPaneManager m;  // root lays its children out left to right
  FakeWindow a(1), b(2);
  int32_t pa = m.AddWindowPane(0, 1, &a);
  m.AddWindowPane(0, 1, &b);
  m.SetClientSize(100, 40);
  struct Case {
    int32_t x, y;
    bool hit;
  } cases[] = {{48, 20, true}, {47, 20, false}, {51, 20, true}, {52, 20, false},
               {50, 2, true},  {50, 1, false},  {50, 37, true}, {50, 38, false}};
  for (const Case& c : cases)
    EXPECT_EQ(m.HitTest({c.x, c.y}), c.hit ? pa : -1) << "point " << c.x << "," << c.y;
  EXPECT_EQ(m.CursorAt({50, 20}), PaneCursor::kSizeWestEast);
  EXPECT_EQ(m.CursorAt({10, 20}), PaneCursor::kArrow);
}

// The hidden first pane loses its bar at 33. The second pane's bar moves to 50, where the two
// shown panes split the height.
TEST(PaneHitTest, HiddenPanesHaveNoBar) {
  Stack s({1, 1, 1}, 50, 100);
  s.m.HidePane(s.panes[0]);
  EXPECT_EQ(s.m.HitTest({25, 33}), -1);
  EXPECT_EQ(s.m.HitTest({25, 50}), s.panes[1]);
}

// DragTo reports the pointer's position unclamped, while the bars after EndDrag are clamped and
// pushed. Dragging bar 0 to 250 pushes bar 1 to 271 (250 + 21). Dragging it to 1000 stops at 258,
// leaving 21 for each pane below. Dragging bar 1 to 50 pushes bar 0 back to 29, and dragging it to
// 400 stops at 279. During the drag, CursorAt shows north-south sizing wherever the pointer is.
TEST(PaneDrag, PushesNeighboursAlongAndClamps) {
  struct Case {
    int pane;          // whose bar is dragged
    int32_t to;        // pointer y at release
    std::vector<int32_t> bars;
  } cases[] = {
      {0, 150, {150, 200, 300}},
      {0, 250, {250, 271, 300}},   // pushes the second bar along
      {0, 1000, {258, 279, 300}},  // beyond the client area: everyone keeps 21
      {0, -50, {21, 200, 300}},
      {1, 50, {29, 50, 300}},      // pushes the first bar back
      {1, 10, {21, 42, 300}},
      {1, 400, {100, 279, 300}},
  };
  for (const Case& c : cases) {
    Stack s({1, 1, 1}, 50, 300);
    int32_t bar = s.m.Pane(s.panes[c.pane]).bar;
    ASSERT_TRUE(s.m.BeginDrag({25, bar + 1}));
    EXPECT_EQ(s.m.CursorAt({0, 0}), PaneCursor::kSizeNorthSouth);
    EXPECT_EQ(s.m.DragTo({25, c.to + 1}), c.to);
    s.m.EndDrag({25, c.to + 1});
    EXPECT_EQ(s.Bars(), c.bars) << "bar " << c.pane << " to " << c.to << " got " << Describe(s.Bars());
    EXPECT_EQ(s.m.DraggedPane(), -1);
    EXPECT_FALSE(s.m.Dragging());
    int32_t prev = 0;
    for (int32_t b : s.Bars()) {
      EXPECT_GE(b - prev, kPaneMinExtent) << "bar " << c.pane << " to " << c.to;
      prev = b;
    }
  }
}

// The dragged position is kept as a proportion: 50 of 200 gives weights of 1 to 3, so at 400
// pixels the bar lands at 100.
TEST(PaneDrag, LayoutKeepsDraggedPositionAcrossResizeProportionally) {
  Stack s({1, 1}, 50, 200);
  s.m.ApplyBarPosition(s.panes[0], 50);
  EXPECT_EQ(s.Bars(), (std::vector<int32_t>{50, 200}));
  s.m.SetClientSize(50, 400);
  EXPECT_EQ(s.Bars(), (std::vector<int32_t>{100, 400}));
}

// BeginDrag away from any bar returns false, and a later EndDrag leaves the bars where they were.
TEST(PaneDrag, MissingTheBarStartsNothing) {
  Stack s({1, 1}, 50, 200);
  EXPECT_FALSE(s.m.BeginDrag({25, 60}));
  s.m.EndDrag({25, 10});
  EXPECT_EQ(s.Bars(), (std::vector<int32_t>{100, 200}));
}

// With p0 maximised, the first bar is at 258. Dragging it to 200 clears the maximise, while the
// second bar stays at its maximised position 279, giving extents of 200, 79 and 21.
TEST(PaneDrag, DraggingInAMaximisedParentEndsTheMaximise) {
  Nested n(300);
  n.m.ToggleMaximise(n.p[0]);
  ASSERT_TRUE(n.m.BeginDrag({40, 258}));
  n.m.EndDrag({40, 200});
  EXPECT_EQ(n.m.Pane(n.box).maximisedChild, -1);
  EXPECT_EQ(n.Extents(), (std::vector<int32_t>{200, 79, 21}));
}

// Panes in tree order: container a (x, y), window z, container b (w).
struct Focus {
  SplitPaneManager m;
  FakeWindow x{11}, y{12}, z{13}, w{14, false};
  int32_t a, b, px, py, pz, pw;
  bool cleared = false;
  Focus() {
    m.SetOrientation(0, kPaneStackVertical);
    a = m.AddContainerPane(0, 1, 0, 20);
    px = m.AddWindowPane(a, 1, &x);
    py = m.AddWindowPane(a, 1, &y);
    pz = m.AddWindowPane(0, 1, &z);
    b = m.AddContainerPane(0, 1, 0, 21);
    pw = m.AddWindowPane(b, 1, &w);
    m.onContextCleared = [this] { cleared = true; };
    m.SetClientSize(200, 300);
  }
};

// With no current pane, switching is refused. The order runs over window panes only, x, y, z, w,
// and wraps at both ends. Previous from x lands on w even though w refuses focus.
TEST(PaneFocus, NextAndPreviousWrapAround) {
  Focus f;
  EXPECT_FALSE(f.m.CanSwitchPane());
  EXPECT_FALSE(f.m.NextPane());
  struct Case {
    int32_t Focus::*from;
    bool next;
    int32_t Focus::*to;
  } cases[] = {
      {&Focus::px, true, &Focus::py},  {&Focus::py, true, &Focus::pz},
      {&Focus::pw, true, &Focus::px},  {&Focus::px, false, &Focus::pw},
      {&Focus::pz, false, &Focus::py},
  };
  for (const Case& c : cases) {
    f.m.SetCurrentPane(f.*c.from);
    EXPECT_TRUE(c.next ? f.m.NextPane() : f.m.PreviousPane());
    EXPECT_EQ(f.m.CurrentPane(), f.*c.to) << "from " << f.*c.from << (c.next ? " next" : " previous");
  }
}

// Hidden z is skipped in both directions. Switching to w calls its takeFocus although it refuses
// focus.
TEST(PaneFocus, SwitchingSkipsHiddenPanes) {
  Focus f;
  f.m.HidePane(f.pz);
  f.m.SetCurrentPane(f.py);
  EXPECT_TRUE(f.m.NextPane());
  EXPECT_EQ(f.m.CurrentPane(), f.pw);
  int before = f.w.focusCount;
  f.m.SetCurrentPane(f.px);
  f.m.PreviousPane();
  EXPECT_EQ(f.m.CurrentPane(), f.pw);
  EXPECT_EQ(f.w.focusCount, before + 1);
}

// Hiding the current pane looks for the next pane that accepts focus. w refuses, so the search
// wraps to x, and the context is not cleared.
TEST(PaneFocus, HidingTheCurrentPaneMovesFocusToTheNextThatAcceptsIt) {
  Focus f;
  f.m.SetCurrentPane(f.pz);
  f.m.HidePane(f.pz);  // w refuses the focus: wraps to x
  EXPECT_EQ(f.m.CurrentPane(), f.px);
  EXPECT_FALSE(f.cleared);
}

// Hiding container a hides x and y and moves focus out to z. Showing x shows a again, and with it
// y, which was never hidden itself.
TEST(PaneFocus, HidingAContainerHidesItsPanesAndMovesFocusOut) {
  Focus f;
  f.m.SetCurrentPane(f.py);
  f.m.HidePane(f.a);
  EXPECT_FALSE(f.m.Pane(f.px).shown);
  EXPECT_FALSE(f.x.visible);
  EXPECT_EQ(f.m.CurrentPane(), f.pz);
  // Showing a pane inside it brings the container back.
  f.m.ShowPane(f.px);
  EXPECT_TRUE(f.m.Pane(f.a).shown);
  EXPECT_TRUE(f.m.Pane(f.py).shown);
}

// With x and y hidden and w refusing focus, hiding z leaves no pane to focus. The current pane
// becomes -1 and the callback fires.
TEST(PaneFocus, HidingTheLastFocusablePaneClearsTheContext) {
  Focus f;
  f.m.HidePane(f.px);
  f.m.HidePane(f.py);
  f.m.SetCurrentPane(f.pz);
  f.m.HidePane(f.pz);
  EXPECT_EQ(f.m.CurrentPane(), -1);
  EXPECT_TRUE(f.cleared);
}

TEST(PaneFocus, HidingAnotherPaneKeepsTheCurrentOne) {
  Focus f;
  f.m.SetCurrentPane(f.px);
  f.m.HidePane(f.pz);
  EXPECT_EQ(f.m.CurrentPane(), f.px);
}

// SetVisible sets the pane's visible flag. Showing z also makes it current and gives its window
// focus.
TEST(PaneFocus, SetVisibleShowsAndFocusesOrHides) {
  Focus f;
  f.m.SetVisible(f.pz, false);
  EXPECT_FALSE(f.m.Pane(f.pz).visible);
  EXPECT_FALSE(f.z.visible);
  int before = f.z.focusCount;
  f.m.SetVisible(f.pz, true);
  EXPECT_TRUE(f.z.visible);
  EXPECT_EQ(f.m.CurrentPane(), f.pz);
  EXPECT_EQ(f.z.focusCount, before + 1);
}

// Showing the container brings back y but not x, which was hidden on its own, and focuses y as the
// first shown window.
TEST(PaneFocus, ShowingAContainerFocusesItsFirstShownWindow) {
  Focus f;
  f.m.HidePane(f.px);
  f.m.SetVisible(f.a, false);
  EXPECT_FALSE(f.m.Pane(f.py).shown);
  f.m.SetVisible(f.a, true);
  EXPECT_TRUE(f.m.Pane(f.py).shown);
  EXPECT_FALSE(f.m.Pane(f.px).shown);
  EXPECT_EQ(f.m.CurrentPane(), f.py);
}

// FindPane searches by window id. TreeOrder is preorder from root 0. An unknown parent or a null
// window makes adding fail with -1.
TEST(PaneTree, FindPaneAndTreeOrder) {
  Focus f;
  EXPECT_EQ(f.m.FindPane(13), f.pz);
  EXPECT_EQ(f.m.FindPane(99), -1);
  EXPECT_EQ(f.m.TreeOrder(), (std::vector<int32_t>{0, f.a, f.px, f.py, f.pz, f.b, f.pw}));
  EXPECT_TRUE(f.m.IsInside(f.py, f.a));
  EXPECT_FALSE(f.m.IsInside(f.pz, f.a));
  EXPECT_EQ(f.m.AddContainerPane(99, 1, 0, 5), -1);
  EXPECT_EQ(f.m.AddWindowPane(0, 1, nullptr), -1);
}

// Records the members a walk of a given mode sees.
class Recorder : public DExchange {
 public:
  explicit Recorder(int32_t mode) : DExchange(mode) {}
  std::vector<int32_t> ids;
  std::vector<int32_t> objects;

 protected:
  void OnAtom(int32_t id, TypeCode, void*) override { ids.push_back(id); }
  void OnObject(DObject& o) override {
    objects.push_back(o.classId());
    DExchange::OnObject(o);
  }
};

// Write and read visit the same four members of a pane node, select visits only member 30, and
// enumerate visits none.
TEST(PaneTree, MembersSeenByEachWalk) {
  struct Case {
    int32_t mode;
    std::vector<int32_t> ids;
  } cases[] = {{kModeWrite, {29, 30, 31, 34}},
               {kModeRead, {29, 30, 31, 34}},
               {kModeSelect, {30}},
               {kModeEnumerate, {}}};
  for (const Case& c : cases) {
    PaneNode n(181);
    Recorder r(c.mode);
    n.exchange(r);
    EXPECT_EQ(r.ids, c.ids) << "mode " << c.mode;
  }
}

// A select walk of the manager visits the manager, then each pane node in the same order as
// TreeOrder: root, a, x, y, z, b, w.
TEST(PaneTree, ManagerListsPanesInTreeOrder) {
  Focus f;
  Recorder r(kModeSelect);
  r.Object(f.m, -1);
  EXPECT_EQ(r.objects, (std::vector<int32_t>{102, 0, 20, 11, 12, 13, 21, 14}));
}

// The saved tree differs from the default in a bar position, a maximise, a hidden pane and an
// orientation. Loading into a fresh Focus of the same shape must restore these fields pane by
// pane, and a layout must then give the same shown flags and rectangles.
TEST(PaneTree, SavedLayoutIsReadBackIntoATreeOfTheSameShape) {
  Focus saved;
  saved.m.ApplyBarPosition(saved.a, 40);
  saved.m.ToggleMaximise(saved.py);
  saved.m.HidePane(saved.pz);
  saved.m.SetOrientation(saved.b, kPaneStackVertical);
  std::string bytes = DWriter().SaveToMemory(saved.m);

  Focus loaded;
  ASSERT_TRUE(DReader().LoadFromMemory(loaded.m, bytes));
  for (int32_t pane : saved.m.TreeOrder()) {
    const PaneNode& a = saved.m.Pane(pane);
    const PaneNode& b = loaded.m.Pane(pane);
    EXPECT_DOUBLE_EQ(b.weight, a.weight) << "pane " << pane;
    EXPECT_EQ(b.visible, a.visible) << "pane " << pane;
    EXPECT_EQ(b.maximisedChild, a.maximisedChild) << "pane " << pane;
    EXPECT_EQ(b.orientation, a.orientation) << "pane " << pane;
  }
  loaded.m.Layout();
  for (int32_t pane : saved.m.TreeOrder()) {
    EXPECT_EQ(loaded.m.Pane(pane).shown, saved.m.Pane(pane).shown) << "pane " << pane;
    if (saved.m.Pane(pane).shown) {
      EXPECT_EQ(loaded.m.Pane(pane).rect, saved.m.Pane(pane).rect) << "pane " << pane;
    }
  }
}

}  // namespace
