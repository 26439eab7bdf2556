/*
 * Tests BuildDefaultPaneTree in a 1000 by 500 client area. The root is stacked top to bottom: a
 * main container with the id given in mainContainerId, 400 pixels tall, above a bottom container,
 * 100 pixels tall. The main container holds the project container, 300 pixels wide, beside the
 * browser. The three project views share 400 pixels in weights of 0.35, 0.35 and 0.3, giving 140,
 * 140 and 120. The two bottom views split 1000 pixels side by side. The browser window sits 2
 * pixels inside its pane.
 */
#include "ui/pane_default_tree.h"

#include <gtest/gtest.h>

namespace {

class View : public PaneWindow {
 public:
  explicit View(int32_t id) : id_(id) {}
  int32_t paneId() const override { return id_; }
  void place(const PaneRect& r, bool v) override {
    rect = r;
    visible = v;
  }
  PaneRect rect;
  bool visible = false;

 private:
  int32_t id_;
};

TEST(PaneDefaultTree, BuildsTheStartingLayout) {
  View browser(200), p1(127), p2(128), p3(129), b1(214), b2(1056);
  DefaultPaneWindows w;
  w.mainContainerId = 190;
  w.browser = &browser;
  w.projectViews = {&p1, &p2, &p3};
  w.bottomViews = {&b1, &b2};
  SplitPaneManager m;
  m.SetClientSize(1000, 500);
  BuildDefaultPaneTree(m, w);

  int32_t main = m.FindPane(190), project = m.FindPane(kPaneIdProject), bottom = m.FindPane(kPaneIdBottom);
  ASSERT_GT(main, 0);
  ASSERT_GT(project, 0);
  ASSERT_GT(bottom, 0);
  EXPECT_EQ(m.Pane(0).orientation, kPaneStackVertical);
  EXPECT_EQ(m.Pane(main).rect, (PaneRect{0, 0, 1000, 400}));
  EXPECT_EQ(m.Pane(bottom).rect, (PaneRect{0, 400, 1000, 500}));
  EXPECT_EQ(m.Pane(project).rect, (PaneRect{0, 0, 300, 400}));
  EXPECT_EQ(m.Pane(m.FindPane(200)).rect, (PaneRect{300, 0, 1000, 400}));
  // Views of "Project": 0.35, 0.35 and 0.3 of 400 pixels.
  EXPECT_EQ(m.Pane(m.FindPane(127)).rect, (PaneRect{0, 0, 300, 140}));
  EXPECT_EQ(m.Pane(m.FindPane(128)).rect, (PaneRect{0, 140, 300, 280}));
  EXPECT_EQ(m.Pane(m.FindPane(129)).rect, (PaneRect{0, 280, 300, 400}));
  EXPECT_EQ(m.Pane(m.FindPane(214)).rect, (PaneRect{0, 400, 500, 500}));
  EXPECT_EQ(m.Pane(m.FindPane(1056)).rect, (PaneRect{500, 400, 1000, 500}));
  EXPECT_EQ(browser.rect, (PaneRect{302, 2, 998, 398}));
  EXPECT_TRUE(browser.visible);
}

// The hidden id 777 names no pane and changes nothing. With 214 and 1056 both hidden, the bottom
// container is not shown, so the main container and the remaining project view stretch to the full
// 500 pixels.
TEST(PaneDefaultTree, NamedPanesStartHidden) {
  View browser(200), p1(127), p2(128), p3(129), b1(214), b2(1056);
  DefaultPaneWindows w;
  w.mainContainerId = 190;
  w.browser = &browser;
  w.projectViews = {&p1, &p2, &p3};
  w.bottomViews = {&b1, &b2};
  w.hiddenPaneIds = {128, 129, 214, 1056, 777};
  SplitPaneManager m;
  m.SetClientSize(1000, 500);
  BuildDefaultPaneTree(m, w);
  EXPECT_TRUE(p1.visible);
  EXPECT_FALSE(p2.visible);
  EXPECT_FALSE(b2.visible);
  // With both bottom views hidden, the bottom container drops out.
  EXPECT_FALSE(m.Pane(m.FindPane(kPaneIdBottom)).shown);
  EXPECT_EQ(m.Pane(m.FindPane(190)).rect, (PaneRect{0, 0, 1000, 500}));
  EXPECT_EQ(m.Pane(m.FindPane(127)).rect, (PaneRect{0, 0, 300, 500}));
}

}  // namespace
