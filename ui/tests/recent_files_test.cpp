/*
 * Tests RecentFileList, the capped, newest-first list of opened file paths, and how GuiState
 * mirrors it into the File menu. Paths and Items flatten a list or a popup into strings, so a
 * whole result compares in one assertion. The menu tests build a real menu bar through a GuiState
 * whose image and default hooks do nothing, set menuBar, and check the popup after each
 * AddRecentFile or RemoveRecentFile.
 */
#include "ui/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "ui/command_call.h"
#include "ui/gui_state.h"
#include "ui/menu_app_additions.h"
#include "ui/menu_bar.h"

namespace {

std::vector<std::string> Paths(const RecentFileList& list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list.Size(); ++i) out.push_back(list.PathAt(i).str());
  return out;
}

// Captions of the items of a popup, "-" for separators, "cmd <id>" for
// command items without own caption.
std::vector<std::string> Items(const MenuPopup& popup) {
  std::vector<std::string> out;
  for (const auto& e : popup.children) {
    if (e->IsSeparator()) {
      out.push_back("-");
    } else if (const auto* c = dynamic_cast<const MenuCommandItem*>(e.get()); c && !c->caption.IsEmpty()) {
      out.push_back(c->caption.str());
    } else if (e->Command()) {
      out.push_back("cmd " + std::to_string(e->Command()->Last().id));
    }
  }
  return out;
}

// Empty overrides let the menu tests construct a GuiState without building images or applying
// defaults.
class TestGui : public GuiState {
 public:
  void BuildImages() override {}
  void ApplyGuiDefaults() override {}
};

}  // namespace

// Add matches paths without regard to case, moves the match to the front and keeps the new
// spelling. The list holds four paths and drops the oldest. Remove needs the exact spelling and
// ignores unknown paths.
TEST(RecentFiles, ListRulesTable) {
  struct Step {
    char op;  // '+' add, '-' remove
    const char* path;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  } cases[] = {
      {"newest first", {{'+', "a.orx"}, {'+', "b.orx"}}, {"b.orx", "a.orx"}},
      {"case-only difference replaces the entry",
       {{'+', "C:\\P\\a.orx"}, {'+', "b.orx"}, {'+', "c:\\p\\A.ORX"}},
       {"c:\\p\\A.ORX", "b.orx"}},
      {"fifth distinct file drops the oldest",
       {{'+', "1"}, {'+', "2"}, {'+', "3"}, {'+', "4"}, {'+', "5"}},
       {"5", "4", "3", "2"}},
      {"re-adding moves to the front without growing",
       {{'+', "1"}, {'+', "2"}, {'+', "3"}, {'+', "4"}, {'+', "2"}},
       {"2", "4", "3", "1"}},
      {"remove is case-sensitive", {{'+', "a.orx"}, {'-', "A.orx"}}, {"a.orx"}},
      {"remove exact", {{'+', "a.orx"}, {'+', "b.orx"}, {'-', "a.orx"}}, {"b.orx"}},
      {"remove unknown", {{'-', "x"}}, {}},
  };
  for (const Case& c : cases) {
    RecentFileList list;
    for (const Step& s : c.steps) {
      if (s.op == '+') list.Add(s.path);
      else list.Remove(s.path);
    }
    EXPECT_EQ(Paths(list), c.expected) << c.name;
  }
}

// Entries sit between the separator after the anchor and the next separator, captioned &1, &2 from
// the newest. Removing the last entry leaves the two separators next to each other.
TEST(RecentFiles, MenuItemsFollowTheAnchorInTheFrameworkFileMenu) {
  TestGui gs;
  MenuPopup bar;
  gs.BuildMenuBar(bar);
  gs.menuBar = &bar;
  MenuPopup& file = *FilePopup(bar);

  gs.AddRecentFile("/home/u/a.orx");
  gs.AddRecentFile("/home/u/b.orx");
  EXPECT_EQ(Items(file), (std::vector<std::string>{"cmd 158", "cmd 159", "cmd 245", "-", "cmd 160",
                                                   "cmd 161", "-", "&1 /home/u/b.orx",
                                                   "&2 /home/u/a.orx", "-", "cmd 162"}));
  // The item of entry i runs GUI state > 32 > [i] > 159.
  int64_t at = file.IndexOfCommand(RecentFileList::EntryCommand(1));
  // Index 8 is the second entry, the older file, after the seven fixed items and the first entry.
  ASSERT_EQ(at, 8);
  EXPECT_EQ(file.At(8)->Command()->ToText(), "121/122/236/32/[1]/159");

  gs.RemoveRecentFile("/home/u/b.orx");
  EXPECT_EQ(Items(file), (std::vector<std::string>{"cmd 158", "cmd 159", "cmd 245", "-", "cmd 160",
                                                   "cmd 161", "-", "&1 /home/u/a.orx", "-",
                                                   "cmd 162"}));
  gs.RemoveRecentFile("/home/u/a.orx");
  EXPECT_EQ(Items(file), (std::vector<std::string>{"cmd 158", "cmd 159", "cmd 245", "-", "cmd 160",
                                                   "cmd 161", "-", "-", "cmd 162"}));
}

// With the application items added and their anchor set, the entries follow that anchor instead,
// and five adds show only the four newest. The last eight items cover the anchor, the entries and
// the closing separator and command.
TEST(RecentFiles, AtMostFourItemsAndTheApplicationAnchor) {
  TestGui gs;
  MenuPopup bar;
  gs.BuildMenuBar(bar);
  AddApplicationMenuItems(bar);
  gs.menuBar = &bar;
  gs.recentAnchor = ApplicationRecentAnchor();
  for (const char* p : {"1", "2", "3", "4", "5"}) gs.AddRecentFile(p);
  std::vector<std::string> items = Items(*FilePopup(bar));
  std::vector<std::string> tail(items.end() - 8, items.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"cmd 1069", "-", "&1 5", "&2 4", "&3 3", "&4 2", "-",
                                            "cmd 162"}));
}

// The loaded list keeps its order and the captions set by InsertMenuItems, which numbers entries
// from 1 in list order. execute passes the entry's path to the openFile hook and returns the
// hook's result; with no hook it returns 0.
TEST(RecentFiles, ListAndCaptionsAreStoredAndEntriesDeclareOpen) {
  RecentFileList list;
  list.Add("b");
  list.Add("a");
  MenuPopup popup;
  popup.AddCommand(ObjectPath::Project().Add(161));
  popup.AddSeparator();
  list.InsertMenuItems(popup, ObjectPath::Project().Add(161));
  DWriter writer;
  std::string bytes = writer.SaveToMemory(list);
  RecentFileList back;
  DReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(back, bytes));
  EXPECT_EQ(Paths(back), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(back.entries[1]->caption.str(), "&2 b");

  std::vector<std::string> opened;
  RecentFileEntry::openFile = [&](const DString& p) {
    opened.push_back(p.str());
    return 1;
  };
  // The entry acts on the step after its own.
  CommandCall call;
  call.path() = ObjectPath::ForObject(*back.entries[1]).Add(159);
  call.setIndex(1);
  EXPECT_EQ(back.entries[1]->execute(call), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"b"}));
  RecentFileEntry::openFile = nullptr;
  EXPECT_EQ(back.entries[1]->execute(call), 0);
}
