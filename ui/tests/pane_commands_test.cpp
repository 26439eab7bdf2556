/*
 * Drives SplitPaneManager and PaneNode as command targets. Each call is positioned at the step
 * after the target, the way the walk of a CommandCall reaches them. Panes holds a root stacked top
 * to bottom with three equal window panes in a 100 by 300 client area.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/command_call.h"
#include "ui/pane_manager.h"

namespace {

// Records the visibility from its last placement so that tests can see what the command applied.
class Window : public PaneWindow {
 public:
  explicit Window(int32_t id) : id_(id) {}
  int32_t paneId() const override { return id_; }
  void place(const PaneRect&, bool v) override { visible = v; }
  bool visible = false;

 private:
  int32_t id_;
};

struct Panes {
  SplitPaneManager m;
  Window a{127}, b{128}, c{129};
  int32_t pa, pb, pc;
  Panes() {
    m.SetOrientation(0, kPaneStackVertical);
    pa = m.AddWindowPane(0, 1, &a);
    pb = m.AddWindowPane(0, 1, &b);
    pc = m.AddWindowPane(0, 1, &c);
    m.SetClientSize(100, 300);
  }
};

// A call standing at the step after target's, as the walk of a call does
// when it asks target to act on id.
struct At {
  CommandCall call;
  // The path is [target, id] and the index is 1, so the target sees id as the step it must act on.
  At(DObject& target, int32_t id) {
    call.path() = ObjectPath::ForObject(target).With(id);
    call.setIndex(1);
  }
};

int32_t Act(DObject& target, int32_t id) {
  At at(target, id);
  return target.execute(at.call);
}

int32_t Enabled(DObject& target, int32_t id) {
  At at(target, id);
  return target.isEnabled(at.call);
}

// With no current pane, both commands are disabled. Starting from the last pane c, the next pane
// wraps to a and the previous pane goes back to c.
TEST(PaneCommands, NextAndPreviousPaneNeedACurrentPane) {
  Panes p;
  EXPECT_EQ(Enabled(p.m, SplitPaneManager::kCmdNextPane), 0);
  EXPECT_EQ(Enabled(p.m, SplitPaneManager::kCmdPreviousPane), 0);
  p.m.SetCurrentPane(p.pc);
  EXPECT_NE(Enabled(p.m, SplitPaneManager::kCmdNextPane), 0);
  EXPECT_NE(Enabled(p.m, SplitPaneManager::kCmdPreviousPane), 0);
  EXPECT_EQ(Act(p.m, SplitPaneManager::kCmdNextPane), 1);
  EXPECT_EQ(p.m.CurrentPane(), p.pa);  // wrapped around
  EXPECT_EQ(Act(p.m, SplitPaneManager::kCmdPreviousPane), 1);
  EXPECT_EQ(p.m.CurrentPane(), p.pc);
}

// The command does not toggle: it applies whatever visible flag the node already holds. Hiding b
// leaves a and c 150 pixels each of the 300. Showing b again also makes it the current pane.
TEST(PaneCommands, VisibleCommandAppliesThePaneFlag) {
  Panes p;
  PaneNode& node = p.m.Pane(p.pb);
  // A check item has cleared the flag; the command applies it.
  node.visible = false;
  EXPECT_EQ(Act(node, PaneNode::kIdVisible), 1);
  EXPECT_FALSE(p.b.visible);
  EXPECT_EQ(p.m.Pane(p.pa).rect.Height(), 150);
  node.visible = true;
  EXPECT_EQ(Act(node, PaneNode::kIdVisible), 1);
  EXPECT_TRUE(p.b.visible);
  EXPECT_EQ(p.m.CurrentPane(), p.pb);
}

TEST(PaneCommands, TheManagerDeclaresItsCommands) {
  struct Declared : DCommandDeclarer {
    std::vector<int32_t> ids;
    void Function(int32_t id, int32_t) override { ids.push_back(id); }
  } d;
  Panes p;
  p.m.declareCommands(d);
  // Exactly two functions are declared, 179 and 180, in that order. These are the ids the menus
  // name as "102/179" and "102/180".
  EXPECT_EQ(d.ids, (std::vector<int32_t>{179, 180}));
}

}  // namespace
