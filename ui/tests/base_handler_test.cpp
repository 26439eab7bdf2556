/*
 * Checks the commands every object gets from the base handler, run through CommandCall on the
 * CommandTest tree. These are moving an element up (147) or down (148) in its array, deleting it
 * (149), selecting (249), copying (248) and cutting (247) to a clipboard. They also include
 * forwarding (186) to the first handler of the application info, the array probe (193), and
 * opening views (166 to 169) or window commands (150, 151) through FocusViews. The clipboard and
 * view fakes are installed into the FocusManager singleton, which the fixture resets around each
 * test. Several tests also check where the selection moves after an edit.
 */
#include "ui/base_handler.h"

#include "storage/dreader.h"
#include "ui/clipboard_record.h"
#include "ui/tests/command_fixture.h"

namespace {

class BaseHandlerTest : public CommandTest {};

// One row of the move and delete table: command, element index, the result IsAvailable and Invoke
// must both give, the values afterwards and the expected selection.
struct MoveCase {
  int32_t command;
  int32_t index;
  int32_t enabled;
  std::vector<int32_t> after;
  int32_t selected;  // element index of the new selection; -1 = unchanged
};

TEST_F(BaseHandlerTest, MoveAndDeleteElements) {
  // The selection follows the moved element: moving index 1 up leaves 20 at index 0 and selects 0.
  // After a delete, the element now at the same index is selected, or the left neighbour when the
  // last one went.
  const MoveCase cases[] = {
      {147, 0, 0, {10, 20, 30}, -1},  // first element cannot move up
      {147, 1, 1, {20, 10, 30}, 0},
      {147, 2, 1, {10, 30, 20}, 1},
      {148, 2, 0, {10, 20, 30}, -1},  // last element cannot move down
      {148, 0, 1, {20, 10, 30}, 1},
      {148, 1, 1, {10, 30, 20}, 2},
      {149, 0, 1, {20, 30}, 0},
      {149, 1, 1, {10, 30}, 1},
      {149, 2, 1, {10, 20}, 1},  // the last one goes: its left neighbour is selected
  };
  // Each case rebuilds the nodes 10, 20, 30 and selects the project, so a refused command leaves
  // the selection at the project.
  for (const MoveCase& c : cases) {
    app.project.nodes.Clear();
    for (int v : {10, 20, 30}) app.project.nodes.Add(std::make_unique<Node>(v));
    FocusManager::Instance().SetSelection(ObjectPath::Project());
    // The path names the node directly, not through the current selection.
    ObjectPath path = NodePath(c.index).With(c.command);
    EXPECT_EQ(CommandCall::IsAvailable(path), c.enabled) << c.command << " on " << c.index;
    EXPECT_EQ(CommandCall::Invoke(path, nullptr), c.enabled) << c.command << " on " << c.index;
    EXPECT_EQ(Values(), c.after) << c.command << " on " << c.index;
    const ObjectPath& sel = FocusManager::Instance().Selection();
    if (c.selected < 0) {
      EXPECT_EQ(sel, ObjectPath::Project()) << c.command << " on " << c.index;
    } else {
      EXPECT_EQ(sel, NodePath(c.selected)) << c.command << " on " << c.index << ": " << sel.ToText();
    }
  }
}

TEST_F(BaseHandlerTest, MoveThroughTheCurrentSelection) {
  FocusManager::Instance().SetSelection(NodePath(0));
  ObjectPath up = ObjectPath::CurrentSelection().With(147);
  ObjectPath down = ObjectPath::CurrentSelection().With(148);
  EXPECT_EQ(CommandCall::IsAvailable(up), 0);
  EXPECT_EQ(CommandCall::IsAvailable(down), 1);
  // Two moves down carry 10 from index 0 to index 2 with the selection following it, so a third
  // move finds it last and is refused.
  EXPECT_EQ(CommandCall::Invoke(down, nullptr), 1);
  EXPECT_EQ(CommandCall::Invoke(down, nullptr), 1);
  EXPECT_EQ(Values(), (std::vector<int32_t>{20, 30, 10}));
  EXPECT_EQ(FocusManager::Instance().Selection(), NodePath(2));
  EXPECT_EQ(CommandCall::IsAvailable(down), 0);
  EXPECT_EQ(CommandCall::Invoke(down, nullptr), 0);
}

TEST_F(BaseHandlerTest, DeletingTheOnlyElementSelectsItsOwner) {
  app.project.nodes.Clear();
  app.project.nodes.Add(std::make_unique<Node>(5));
  FocusManager::Instance().SetSelection(NodePath(0));
  // With no element left to select, the selection falls back to the array's owner, the project.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::CurrentSelection().With(149), nullptr), 1);
  EXPECT_TRUE(app.project.nodes.IsEmpty());
  EXPECT_EQ(FocusManager::Instance().Selection(), ObjectPath::Project());
}

TEST_F(BaseHandlerTest, ObjectOutsideAnArrayCannotMove) {
  for (int32_t id : {147, 148, 149}) {
    // The GUI-state object is not inside any array, so neither move nor delete can act on it.
    ObjectPath p = ObjectPath::GuiState().With(id);
    EXPECT_EQ(CommandCall::Invoke(p, nullptr), 0) << id;
  }
  EXPECT_EQ(CommandCall::IsAvailable(ObjectPath::GuiState().With(147)), 0);
  EXPECT_EQ(CommandCall::IsAvailable(ObjectPath::GuiState().With(148)), 0);
}

TEST_F(BaseHandlerTest, SelectMakesThePathTheSelection) {
  FocusManager::Instance().SetSelection(NodePath(2));
  // Selecting node 1 replaces the current selection (node 2) with the path minus its command id.
  EXPECT_EQ(CommandCall::Invoke(NodePath(1).With(249), nullptr), 1);
  EXPECT_EQ(FocusManager::Instance().Selection(), NodePath(1));
  // Relative to the selection itself: the selection stays what it was.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::CurrentSelection().With(249), nullptr), 1);
  EXPECT_EQ(FocusManager::Instance().Selection(), NodePath(1));
}

// An object with an array member that the array walk (mask 3072) sees.
class WithArray : public DObject {
 public:
  int32_t classId() const override { return 1502; }
  // While visible, the array is exchanged with mask 0x400, which the probe's walk sees; otherwise
  // with kMaskPersist, which it skips.
  void exchange(DExchange& ex) override { ex.Container(items, visible ? 0x400 : kMaskPersist); }
  DPtrArray<Node> items;
  bool visible = true;
};

TEST_F(BaseHandlerTest, ArrayProbeSetsChangedOrBeeps) {
  WithArray o;
  ResultSink sink;
  // Finding an array marks the sink changed with no beep.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::ForObject(o).With(193), &sink), 1);
  EXPECT_TRUE(sink.changed());
  EXPECT_EQ(sink.beeps(), 0);

  o.visible = false;  // persisted arrays are not part of that walk
  ResultSink sink2;
  // Without a visible array the command still returns 1 but beeps instead of marking a change.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::ForObject(o).With(193), &sink2), 1);
  EXPECT_FALSE(sink2.changed());
  EXPECT_EQ(sink2.beeps(), 1);
}

class FakeClipboard : public ClipboardPort {
 public:
  // Keeps every record offered, refused ones too, and answers with accept.
  bool PutRecord(const DByteBlock& r) override {
    records.push_back(r);
    return accept;
  }
  std::vector<DByteBlock> records;
  bool accept = true;
};

TEST_F(BaseHandlerTest, CopyPutsTheObjectOnTheClipboard) {
  FakeClipboard clip;
  FocusManager::Instance().SetClipboard(&clip);
  app.project.nodes[1]->name = "zwei";
  // Copy leaves the array unchanged; the record carries the node's class id 1203 and an image that
  // loads back into a Node with the same value and name.
  EXPECT_EQ(CommandCall::Invoke(NodePath(1).With(248), nullptr), 1);
  ASSERT_EQ(clip.records.size(), 1u);
  auto content = DecodeClipboardRecord(clip.records[0]);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(content->classId, 1203);
  Node copy;
  DReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(copy, content->image));
  EXPECT_EQ(copy.value, 20);
  EXPECT_EQ(copy.name, "zwei");
  EXPECT_EQ(Values(), (std::vector<int32_t>{10, 20, 30}));
}

TEST_F(BaseHandlerTest, CutCopiesThenDeletes) {
  FakeClipboard clip;
  FocusManager::Instance().SetClipboard(&clip);
  EXPECT_EQ(CommandCall::IsAvailable(NodePath(0).With(247)), 1);
  // Cut puts one record on the clipboard, then removes the first node.
  EXPECT_EQ(CommandCall::Invoke(NodePath(0).With(247), nullptr), 1);
  EXPECT_EQ(clip.records.size(), 1u);
  EXPECT_EQ(Values(), (std::vector<int32_t>{20, 30}));
}

TEST_F(BaseHandlerTest, CutWithoutAClipboardDeletesNothing) {
  // The fixture reset the focus manager, so no clipboard is set and cut returns 0. A clipboard
  // that refuses the record stops the delete as well.
  EXPECT_EQ(CommandCall::Invoke(NodePath(0).With(247), nullptr), 0);
  FakeClipboard clip;
  clip.accept = false;
  FocusManager::Instance().SetClipboard(&clip);
  EXPECT_EQ(CommandCall::Invoke(NodePath(0).With(247), nullptr), 0);
  EXPECT_EQ(Values(), (std::vector<int32_t>{10, 20, 30}));
}

// Application info with handlers at 188 > [0].
class HandlerSet : public DObject {
 public:
  int32_t classId() const override { return 188; }
  void exchange(DExchange& ex) override { ex.Container(handlers, kMaskPersist); }
  DPtrArray<GuiStateObj> handlers;
};

// Class ids 122 and 121 match the fixture's Info and App, so ObjectPath::AppInfo resolves into
// this tree.
class InfoWithHandlers : public Logged<122> {
 public:
  void exchange(DExchange& ex) override { ex.Object(set, kMaskPersist); }
  HandlerSet set;
};

class AppWithHandlers : public Logged<121> {
 public:
  void exchange(DExchange& ex) override { ex.Object(info, kMaskPersist); }
  InfoWithHandlers info;
};

TEST_F(BaseHandlerTest, ForwardGoesToTheFirstHandlerOfApplicationInfo) {
  AppWithHandlers a;
  a.info.set.handlers.Add(std::make_unique<GuiStateObj>());
  FocusManager::Instance().SetApplication(&a);
  ResultSink sink;
  EXPECT_EQ(CommandCall::Invoke(NodePath(0).With(186), &sink), 0);  // no project in this app
  Calls().clear();
  // The log is cleared first so the loop counts only calls from the forwarded command; 236 is the
  // class id of GuiStateObj.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::AppInfo().With(186), &sink), 1);
  // The handler got 186 once, without sending it round again.
  int handled = 0;
  for (auto& c : Calls())
    if (c.first == 236 && c.second == 186) ++handled;
  EXPECT_EQ(handled, 1);
}

TEST_F(BaseHandlerTest, ForwardWithoutHandlersIsRefused) {
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::AppInfo().With(186), nullptr), 0);
}

class FakeViews : public FocusViews {
 public:
  // Records the window command id with its object, and the path the command came from.
  void WindowCommand(int32_t id, DObject& o, const ObjectPath& p) override {
    windowOps.push_back({id, &o});
    lastPath = p;
  }
  void OpenInView(int32_t view, DObject& o, const ObjectPath& p, bool focus) override {
    opened.push_back({view, &o});
    lastPath = p;
    lastFocus = focus;
  }
  std::vector<std::pair<int32_t, DObject*>> windowOps, opened;
  ObjectPath lastPath;
  bool lastFocus = false;
};

TEST_F(BaseHandlerTest, DefaultHandlerOpensViewsAndWindows) {
  FakeViews views;
  FocusManager::Instance().SetViews(&views);
  // For ids 166 to 169 the view number is id minus 165, so 168 opens view 3. Only 167 is invoked
  // with focus, and the view receives that flag and the node's path without the command id.
  for (int32_t id = 166; id <= 169; ++id) {
    EXPECT_EQ(CommandCall::Invoke(NodePath(1).With(id), nullptr, id == 167), 1) << id;
    ASSERT_FALSE(views.opened.empty());
    EXPECT_EQ(views.opened.back().first, id - 165) << id;
    EXPECT_EQ(views.opened.back().second, app.project.nodes[1]) << id;
    EXPECT_EQ(views.lastFocus, id == 167) << id;
    EXPECT_EQ(views.lastPath, NodePath(1)) << id;
  }
  FocusManager::Instance().SetSelection(NodePath(2));
  // Through the selection, window commands 150 and 151 receive node 2 itself and its path.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::CurrentSelection().With(150), nullptr), 1);
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::CurrentSelection().With(151), nullptr), 1);
  ASSERT_EQ(views.windowOps.size(), 2u);
  EXPECT_EQ(views.windowOps[0], (std::pair<int32_t, DObject*>{150, app.project.nodes[2]}));
  EXPECT_EQ(views.windowOps[1].first, 151);
  EXPECT_EQ(views.lastPath, NodePath(2));
}

TEST_F(BaseHandlerTest, OtherCommandsAreHandedOnToTheEnd) {
  // The project declares 1055, so the base handler hands it on and both the call and the
  // availability check succeed.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::Project().With(1055), nullptr), 1);
  EXPECT_EQ(CommandCall::IsAvailable(ObjectPath::Project().With(1055)), 1);
}

}  // namespace
