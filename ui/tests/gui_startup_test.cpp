/*
 * Runs RunGuiStartup with a GuiState whose build hooks, and startup steps, only append names to a
 * log. It then checks the order of the steps and what the startup leaves behind. Gui defaults run
 * only when no saved GUI state was read, and the placement step is told whether state was saved.
 * The default bar layout comes from the description, or from the built-in tool bars when that file
 * is missing.
 */
#include "ui/gui_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// log must be set before startup, since every hook writes through it.
class LoggingGui : public GuiState {
 public:
  std::vector<std::string>* log = nullptr;
  void BuildImages() override { log->push_back("images"); }
  void BuildViews() override { log->push_back("views"); }
  void ApplyGuiDefaults() override { log->push_back("gui defaults"); }
  void BuildKeyBindings() override { log->push_back("keys"); }
  void BuildMenuBar(MenuPopup& bar) override {
    log->push_back("menu bar");
    // The base menu bar is still built, because the tests count its popups and look up its
    // commands.
    GuiState::BuildMenuBar(bar);
  }
};

// The step lambdas capture log by reference, so it must outlive the returned steps. guiStateRead
// sets what the .set2 step returns, which picks the startup branch.
GuiStartupSteps Steps(std::vector<std::string>& log, bool guiStateRead) {
  GuiStartupSteps s;
  s.loadInfoFile = [&log] {
    log.push_back("info file");
    return true;
  };
  s.createWindows = [&log] { log.push_back("windows"); };
  s.readSettings = [&log] { log.push_back(".set"); };
  s.readGuiState = [&log, guiStateRead] {
    log.push_back(".set2");
    return guiStateRead;
  };
  s.nameMainPanes = [&log] { log.push_back("panes"); };
  s.restorePlacement = [&log](bool saved) { log.push_back(saved ? "saved placement" : "default placement"); };
  s.buildScanners = [&log] { log.push_back("scanners"); };
  return s;
}

}  // namespace

TEST(GuiStartup, FirstStartRunsTheStepsInOrderWithDefaults) {
  std::vector<std::string> log;
  LoggingGui gs;
  gs.log = &log;
  GuiDescription desc;
  MenuPopup bar;
  GuiStartupResult r = RunGuiStartup(gs, desc, ORVALIS_GUI_FILE, bar, Steps(log, false));
  EXPECT_TRUE(r.infoFileRead);
  EXPECT_FALSE(r.guiStateRead);
  EXPECT_EQ(log, (std::vector<std::string>{"info file", "images", "windows", "views", ".set", ".set2",
                                           "gui defaults", "panes", "default placement", "scanners",
                                           "keys", "menu bar"}));
  // The description was loaded and its default layout applied.
  EXPECT_EQ(desc.templates.Size(), size_t(kShippedTemplateCount));
  // The description's default layout of 3 bars was copied into the GUI state and built.
  EXPECT_EQ(gs.barLayout.bars.Size(), 3u);
  EXPECT_TRUE(gs.barLayout.built);
  EXPECT_EQ(gs.menuBar, &bar);
  EXPECT_EQ(bar.Size(), 4u);
}

TEST(GuiStartup, SavedStateKeepsItsLayout) {
  std::vector<std::string> log;
  LoggingGui gs;
  gs.log = &log;
  // Startup keeps this single bar rather than replacing it with the three defaults, and only
  // builds it.
  gs.barLayout.AddBar(std::make_unique<ToolBar>(77));  // as read from ".set2"
  gs.recentFiles.Add("/p/x.orx");
  GuiDescription desc;
  MenuPopup bar;
  GuiStartupResult r = RunGuiStartup(gs, desc, "/nonexistent/Gui.ime", bar, Steps(log, true));
  EXPECT_TRUE(r.guiStateRead);
  EXPECT_EQ(log, (std::vector<std::string>{"info file", "images", "windows", "views", ".set", ".set2",
                                           "panes", "saved placement", "scanners", "keys",
                                           "menu bar"}));
  // The saved layout wins even though the description file is missing.
  ASSERT_EQ(gs.barLayout.bars.Size(), 1u);
  EXPECT_EQ(gs.barLayout.bars[0]->barId, 77);
  EXPECT_TRUE(gs.barLayout.built);
  // The recent files are in the file menu from the start.
  EXPECT_GE(FilePopup(bar)->IndexOfCommand(RecentFileList::EntryCommand(0)), 0);
}

TEST(GuiStartup, MissingDescriptionStillGivesTheDefaultToolBars) {
  std::vector<std::string> log;
  LoggingGui gs;
  gs.log = &log;
  GuiDescription desc;
  MenuPopup bar;
  RunGuiStartup(gs, desc, "/nonexistent/Gui.ime", bar, Steps(log, false));
  EXPECT_EQ(desc.templates.Size(), 0u);
  ASSERT_EQ(gs.barLayout.bars.Size(), 3u);
  EXPECT_TRUE(gs.barLayout.flatButtons);
  EXPECT_FALSE(gs.barLayout.textLabels);
  // The tool bar popup lists them.
  MenuPopup* view = bar.FindPopup(519);
  ASSERT_NE(view, nullptr);
  // The test expects 6 entries in popup 520 for the 3 default bars.
  EXPECT_EQ(view->FindPopup(520)->Size(), 6u);
}
