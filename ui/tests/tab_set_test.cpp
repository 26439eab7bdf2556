/*
 * Tests TabSet selection through its next-tab and previous-tab commands and through direct Select
 * calls, with onSelect recording each change as a from and to index.
 */
#include "ui/tab_set.h"

#include <gtest/gtest.h>

#include "ui/command_call.h"
#include "ui/object_path.h"

namespace {

// Three tabs wrap from 2 to 0 and back from 0 to 2, and each command returns 1 and fires onSelect
// once. A tab added with an empty name reads as unknown.
TEST(TabSetTest, CommandsStepThroughTheTabsAndWrapAround) {
  TabSet tabs;
  for (const char* name : {"Downloads", "", "Meldungen"}) tabs.AddTab(name);
  EXPECT_EQ(tabs.Caption(1), "unknown");
  std::vector<std::pair<int32_t, int32_t>> changes;
  tabs.onSelect = [&](int32_t from, int32_t to) { changes.push_back({from, to}); };
  struct Step {
    int32_t command;
    int32_t selected;
  };
  const Step steps[] = {{kCmdNextTab, 1}, {kCmdNextTab, 2}, {kCmdNextTab, 0},
                        {kCmdPreviousTab, 2}, {kCmdPreviousTab, 1}};
  for (const Step& s : steps) {
    EXPECT_EQ(CommandCall::Invoke(ObjectPath::ForObject(tabs).With(s.command), nullptr), 1) << s.command;
    EXPECT_EQ(tabs.Selected(), s.selected) << "after command " << s.command;
  }
  EXPECT_EQ(changes.size(), 5u);
  EXPECT_EQ(changes.front(), std::make_pair(0, 1));
}

// Select ignores indices outside 0 to 1 and the tab already selected, and Next on a set with no
// tabs keeps -1.
TEST(TabSetTest, SelectingOutOfRangeOrTheSameTabChangesNothing) {
  TabSet tabs;
  tabs.AddTab("a");
  tabs.AddTab("b");
  int calls = 0;
  tabs.onSelect = [&](int32_t, int32_t) { ++calls; };
  for (int32_t i : {-1, 0, 2, 99}) tabs.Select(i);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tabs.Selected(), 0);
  TabSet empty;
  empty.Next();
  EXPECT_EQ(empty.Selected(), -1);
}

}  // namespace
