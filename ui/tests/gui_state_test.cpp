/*
 * Tests GuiState: applying the default bar layout through a ToolBarHost, the reset command, and
 * the round trip of the saved settings. It also checks which objects a walk visits, the default
 * hooks, and the menu commands that run through CommandRegistry and CommandCall. The GuiCommands
 * fixture installs a FakeApp tree as the application so GUI state paths resolve to the TestGui it
 * holds.
 */
#include "ui/gui_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "ui/command_call.h"
#include "ui/command_registry.h"
#include "ui/focus_manager.h"
#include "ui/menu_bar.h"
#include "ui/tool_bar_defaults.h"

namespace {

// Counts the two hooks it overrides; every other hook keeps the GuiState default.
class TestGui : public GuiState {
 public:
  int images = 0, defaults = 0;
  void BuildImages() override { ++images; }
  void ApplyGuiDefaults() override { ++defaults; }
};

// A band per bar of the layout it was built from.
class Host : public ToolBarHost {
 public:
  std::vector<int32_t> bands;
  int deletes = 0;
  int creates = 0;
  int32_t BandCount() override { return int32_t(bands.size()); }
  // Reports every band with style 0 and its bar id. index is not checked, so callers must stay
  // below BandCount.
  bool BandInfo(int32_t index, uint32_t& style, int32_t& id) override {
    style = 0;
    id = bands[size_t(index)];
    return true;
  }
  int32_t BandIndexOf(int32_t id) override {
    for (size_t i = 0; i < bands.size(); ++i)
      if (bands[i] == id) return int32_t(i);
    return -1;
  }
  void DeleteBand(int32_t index) override {
    ++deletes;
    bands.erase(bands.begin() + index);
  }
  ToolSize MeasureFirstButton(const ToolBar&) override { return {30, 30}; }
  // A band is added only for a bar id not yet present, so building a layout twice adds no
  // duplicate bands.
  void CreateButtons(const ToolBar& bar) override {
    ++creates;
    if (BandIndexOf(bar.barId) < 0) bands.push_back(bar.barId);
  }
  void ApplyToBarWindow(const ToolBar&, uint32_t, uint32_t, ToolSize, ToolSize) override {}
};

}  // namespace

TEST(GuiState, ApplyDefaultBarLayoutCopiesTheDescriptionAndBuilds) {
  GuiDescription desc;
  BuildShippedGuiDescription(desc);
  desc.defaultLayout.textLabels = true;
  TestGui gs;
  Host host;
  gs.barHost = &host;
  // barHost must be set first; the test expects one CreateButtons call per bar.
  gs.ApplyDefaultBarLayout(desc);
  EXPECT_EQ(gs.barLayout.bars.Size(), 3u);
  EXPECT_TRUE(gs.barLayout.textLabels);
  EXPECT_TRUE(gs.barLayout.built);
  EXPECT_EQ(host.creates, 3);
}

TEST(GuiState, CommandResetsTheBarLayout) {
  GuiDescription desc;
  BuildShippedGuiDescription(desc);
  TestGui gs;
  Host host;
  gs.barHost = &host;
  gs.description = &desc;
  gs.ApplyDefaultBarLayout(desc);
  // With a bar removed and flat buttons off, the reset has to bring back the description's layout.
  gs.barLayout.bars.Remove(0);
  gs.barLayout.flatButtons = false;
  CommandCall call;
  call.path() = ObjectPath::ForObject(gs).Add(212);
  call.setIndex(1);
  ASSERT_NE(gs.execute(call), 0);
  // The test expects the reset to delete 2 host bands before the bars are rebuilt to 3.
  EXPECT_EQ(host.deletes, 2);
  EXPECT_EQ(gs.barLayout.bars.Size(), 3u);
  EXPECT_TRUE(gs.barLayout.flatButtons);
}

TEST(GuiState, SettingsImageKeepsLayoutPlacementRecentFilesAndSelection) {
  TestGui gs;
  BuildDefaultToolBars(gs.barLayout);
  gs.barLayout.textLabels = true;
  gs.selection.text = "suche";
  gs.selection.flag = true;
  gs.selection.path = ObjectPath::Project().Add(1204);
  gs.placement[0] = 10;
  gs.placement[3] = 700;
  gs.maximized = true;
  gs.switch205 = true;
  gs.recentFiles.Add("/p/a.orx");
  gs.recentFiles.Add("/p/b.orx");
  EXPECT_EQ(gs.modeMask(), 47067);

  DWriter writer;
  // The memory image is taken only if the write to /dev/null succeeds; a failed write leaves bytes
  // empty and stops the test.
  std::string bytes = writer.SaveToFile(gs, "/dev/null") ? writer.SaveToMemory(gs) : std::string();
  ASSERT_FALSE(bytes.empty());
  TestGui back;
  DReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(back, bytes)) << reader.ErrorText().str();
  EXPECT_EQ(back.barLayout.bars.Size(), 3u);
  EXPECT_TRUE(back.barLayout.textLabels);
  EXPECT_EQ(back.selection.text.str(), "suche");
  EXPECT_TRUE(back.selection.flag);
  EXPECT_TRUE(back.selection.path == gs.selection.path);
  EXPECT_EQ(back.placement[0], 10);
  EXPECT_EQ(back.placement[3], 700);
  EXPECT_TRUE(back.maximized);
  EXPECT_TRUE(back.switch205);
  ASSERT_EQ(back.recentFiles.Size(), 2u);
  // The newest entry comes first: b was added last and sits at index 0.
  EXPECT_EQ(back.recentFiles.PathAt(0).str(), "/p/b.orx");
  // Writing the read copy gives identical bytes, so the read and write lose nothing.
  EXPECT_EQ(writer.SaveToMemory(back), bytes);
}

TEST(GuiState, WindowObjectsAreSeenOnlyByWalksOutsideReadAndWrite) {
  // Counts how often it is visited.
  struct Probe : DObject {
    int seen = 0;
    int32_t classId() const override { return 4000; }
    void exchange(DExchange&) override { ++seen; }
  } probe;
  TestGui gs;
  gs.paneProject = &probe;
  DWriter writer;
  writer.SaveToMemory(gs);
  // A write does not visit the pane object, while the kModeUi4 walk below visits it once and the
  // after-load run leaves it alone.
  EXPECT_EQ(probe.seen, 0);
  DExchange walk(kModeUi4);
  walk.Object(gs, -1);
  EXPECT_EQ(probe.seen, 1);
  RunAfterLoad(gs, 1);  // mode 9 has bit 0x1000
  EXPECT_EQ(probe.seen, 1);
}

TEST(GuiState, HooksHaveTheFrameworkDefaults) {
  TestGui gs;
  gs.BuildImages();
  gs.ApplyGuiDefaults();
  EXPECT_EQ(gs.images, 1);
  EXPECT_EQ(gs.defaults, 1);
  BarLayout layout;
  gs.BuildDefaultToolBars(layout);
  EXPECT_EQ(layout.bars.Size(), 3u);
  MenuPopup popup;
  gs.AddViewSelectors(popup);
  EXPECT_EQ(popup.Size(), 4u);
  gs.BuildKeyBindings();  // without a key table it does nothing
  gs.BuildViews();
  gs.Notify1();
  gs.Notify2();
}

namespace {

// The application object (121) holding the application info (122), which
// holds the GUI state, so that absolute paths resolve.
struct FakeAppInfo : DObject {
  // With gs null the info object exchanges nothing, and GUI state paths stop there.
  GuiState* gs = nullptr;
  int32_t classId() const override { return 122; }
  void exchange(DExchange& ex) override {
    if (gs) ex.Object(*gs, -1);
  }
};
struct FakeApp : DObject {
  FakeAppInfo info;
  int32_t classId() const override { return 121; }
  void exchange(DExchange& ex) override { ex.Object(info, -1); }
};

class GuiCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    app.info.gs = &gs;
    // app is installed as the application here, and TearDown clears it because app dies with the
    // fixture.
    FocusManager::Instance().SetApplication(&app);
    BuildShippedGuiDescription(desc);
    gs.description = &desc;
    gs.ApplyDefaultBarLayout(desc);
    gs.BuildMenuBar(bar);
    gs.menuBar = &bar;
  }
  void TearDown() override { FocusManager::Instance().SetApplication(nullptr); }

  // Searches the whole menu tree for the command item with this path, giving null if there is
  // none.
  MenuCommandItem* Item(const ObjectPath& path) { return bar.FindCommandDeep(path); }

  FakeApp app;
  TestGui gs;
  GuiDescription desc;
  MenuPopup bar;
};

}  // namespace

TEST_F(GuiCommands, ViewMenuChecksToggleTheLiveLayoutFlags) {
  CommandRegistry& reg = CommandRegistry::Global();
  MenuCommandItem* flat = Item(ObjectPath::GuiState().Add(183).Add(207));
  MenuCommandItem* labels = Item(ObjectPath::GuiState().Add(183).Add(206));
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(labels, nullptr);
  // Flat buttons start on and text labels off, as read back through the registry.
  EXPECT_TRUE(reg.IsChecked(flat->handle));
  EXPECT_FALSE(reg.IsChecked(labels->handle));
  EXPECT_EQ(reg.Run(flat->handle, nullptr), 1);
  EXPECT_FALSE(gs.barLayout.flatButtons);
  EXPECT_FALSE(reg.IsChecked(flat->handle));
  EXPECT_EQ(reg.Run(labels->handle, nullptr), 1);
  EXPECT_TRUE(gs.barLayout.textLabels);
}

TEST_F(GuiCommands, ToolBarItemTogglesItsBar) {
  MenuCommandItem* item = Item(ToolBarTogglePath(1));
  ASSERT_NE(item, nullptr);
  // Bar 1 starts visible, and its toggle hides only that bar.
  ASSERT_TRUE(gs.barLayout.bars[1]->visible);
  EXPECT_EQ(CommandRegistry::Global().Run(item->handle, nullptr), 1);
  EXPECT_FALSE(gs.barLayout.bars[1]->visible);
  EXPECT_TRUE(gs.barLayout.bars[0]->visible);
  // A bar index past the layout does not resolve.
  EXPECT_EQ(CommandCall::Invoke(ToolBarTogglePath(3), nullptr), 0);
}

TEST_F(GuiCommands, ResetAndRecentFileCommandsRunThroughTheirPaths) {
  gs.barLayout.bars.Remove(0);
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::GuiState().Add(212), nullptr), 1);
  EXPECT_EQ(gs.barLayout.bars.Size(), 3u);

  std::vector<std::string> opened;
  // openFile is a static hook, so it is reset at the end to keep later tests from calling this
  // lambda.
  RecentFileEntry::openFile = [&](const DString& p) {
    opened.push_back(p.str());
    return 1;
  };
  gs.AddRecentFile("/p/a.orx");
  gs.AddRecentFile("/p/b.orx");
  MenuCommandItem* second = Item(RecentFileList::EntryCommand(1));
  ASSERT_NE(second, nullptr);
  // Entry 1 is the older file a, numbered 2 in its caption because the newest file comes first.
  EXPECT_EQ(second->caption.str(), "&2 /p/a.orx");
  EXPECT_EQ(CommandRegistry::Global().Run(second->handle, nullptr), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"/p/a.orx"}));
  RecentFileEntry::openFile = nullptr;
}
