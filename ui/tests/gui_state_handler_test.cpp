/*
 * Tests the GuiStateHandler command functions on a small tree: TestApp holds TestInfo, which holds
 * TestGuiState. The fixture makes TestApp the application so GUI state paths resolve. TestGuiState
 * routes execute and isEnabled through HandleGuiStateCommand and GuiStateCommandEnabled and logs
 * each call. Instead of acting, it counts ResetBarLayout and SendFrameCommand.
 */
#include "ui/gui_state_handler.h"

#include "ui/tests/command_fixture.h"

namespace {

class TestGuiState : public Logged<236>, public GuiStateHandler {
 public:
  // Only the bars container is exchanged, so indexes in GUI state paths refer to these nodes.
  void exchange(DExchange& ex) override { ex.Container(bars, kMaskPersist); }
  void declareCommands(DCommandDeclarer& d) override { DeclareGuiStateCommands(d); }
  int32_t execute(CommandCall& c) override {
    // The call is recorded with 236, the number also given to Logged, and the current id before
    // the handler runs.
    CallLog::Get().calls.push_back({236, c.CurrentId()});
    return HandleGuiStateCommand(*this, c);
  }
  int32_t isEnabled(CommandCall& c) override { return GuiStateCommandEnabled(*this, c); }

  void ResetBarLayout() override { ++resets; }
  void SendFrameCommand() override { ++frameCommands; }
  DPtrArray<Node> bars;
  int resets = 0, frameCommands = 0;
};

class TestInfo : public Logged<122> {
 public:
  void exchange(DExchange& ex) override { ex.Object(gui, kMaskPersist); }
  TestGuiState gui;
};

class TestApp : public Logged<121> {
 public:
  void exchange(DExchange& ex) override { ex.Object(info, kMaskPersist); }
  TestInfo info;
};

class GuiStateHandlerTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Two nodes with values 1 and 2 become the bars, reached as GUI state indexes 0 and 1.
    for (int v : {1, 2}) gapp.info.gui.bars.Add(std::make_unique<Node>(v));
    FocusManager::Instance().SetApplication(&gapp);
  }
  TestApp gapp;
};

TEST_F(GuiStateHandlerTest, DeclaredCommandsResolve) {
  // These are the ids DeclareGuiStateCommands is expected to declare as commands.
  for (int32_t id : {175, 194, 212}) {
    ObjectPath p = ObjectPath::GuiState().With(id);
    EXPECT_EQ(ResolvePath(p), kSelectCommand) << id;
  }
}

TEST_F(GuiStateHandlerTest, ResetAndFrameCommand) {
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::GuiState().With(212), nullptr), 1);
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::GuiState().With(194), nullptr), 1);
  EXPECT_EQ(gapp.info.gui.resets, 1);
  EXPECT_EQ(gapp.info.gui.frameCommands, 1);
}

TEST_F(GuiStateHandlerTest, SelectAgainInvokesTheSelectionWithSelect) {
  // Index 1 is the second bar, which exists, so the selection resolves.
  ObjectPath bar = ObjectPath::GuiState().AddIndex(1);
  FocusManager::Instance().SetSelection(bar);
  struct Views : FocusViews {
    void WindowCommand(int32_t, DObject&, const ObjectPath&) override {}
    void OpenInView(int32_t, DObject&, const ObjectPath&, bool) override {}
    void SelectionChanged(const ObjectPath&) override { ++changes; }
    int changes = 0;
  } views;
  FocusManager::Instance().SetViews(&views);
  EXPECT_EQ(CommandCall::IsAvailable(ObjectPath::GuiState().With(175)), 1);
  // The command sends select to the current selection, which reports one change while the
  // selection stays on the same bar.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::GuiState().With(175), nullptr), 1);
  EXPECT_EQ(views.changes, 1);
  EXPECT_EQ(FocusManager::Instance().Selection(), bar);
}

TEST_F(GuiStateHandlerTest, SelectAgainWithoutSelectionIsUnavailable) {
  EXPECT_EQ(CommandCall::IsAvailable(ObjectPath::GuiState().With(175)), 0);
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::GuiState().With(175), nullptr), 0);
  // Index 5 is past the two bars, and a selection that does not resolve also leaves the command
  // unavailable.
  FocusManager::Instance().SetSelection(ObjectPath::GuiState().AddIndex(5));
  EXPECT_EQ(CommandCall::IsAvailable(ObjectPath::GuiState().With(175)), 0);
}

TEST_F(GuiStateHandlerTest, OtherIdsGoToTheBaseHandler) {
  ResultSink sink;
  // Id 3 is not one of the handler's own ids, so the base handler answers and puts 1 into the
  // sink.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::GuiState().With(3), &sink), 1);
  EXPECT_EQ(sink.value().AsInt(), 1);
  // The elements below the GUI state still move with the base handler.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::GuiState().AddIndex(0).With(148), nullptr), 1);
  // Running 148 on bar 0 moved the first bar down one place, so index 0 now holds the node with
  // value 2.
  EXPECT_EQ(gapp.info.gui.bars[0]->value, 2);
  // Every other id is available on the GUI state itself.
  EXPECT_EQ(CommandCall::IsAvailable(ObjectPath::GuiState().With(147)), 1);
}

}  // namespace
