/*
 * Checks the FocusManager singleton. It covers how AbsolutePath turns selection, context and
 * relative starts into absolute paths, and how a selection set relative to itself is stored. It
 * also covers how selection changes reach the installed FocusViews and how the result-sink stack
 * pushes and pops.
 */
#include "ui/focus_manager.h"

#include "ui/tests/command_fixture.h"

namespace {

class FocusManagerTest : public CommandTest {};

TEST_F(FocusManagerTest, AbsolutePathJoinsRelativeStarts) {
  FocusManager& fm = FocusManager::Instance();
  fm.SetSelection(NodePath(1));
  fm.SetContext(ObjectPath::GuiState());
  ObjectPath base = ObjectPath::Project();
  struct Case {
    const char* what;
    ObjectPath path;
    ObjectPath expected;
  };
  // Selection and context starts are replaced by the paths set above, keeping the members after
  // them. A relative start joins its base, so index 2 under the project gives NodePath(2). A
  // relative path with a null base comes back unchanged.
  const Case cases[] = {
      {"selection", ObjectPath::CurrentSelection(), NodePath(1)},
      {"selection member", ObjectPath::CurrentSelection().With(1300), NodePath(1).With(1300)},
      {"context", ObjectPath::CurrentContext().With(30), ObjectPath::GuiState().With(30)},
      {"relative", ObjectPath::RelativeTo(&base).AddIndex(2), NodePath(2)},
      {"absolute", ObjectPath::Project().With(5), ObjectPath::Project().With(5)},
      {"dangling relative", ObjectPath::RelativeTo(nullptr).With(5),
       ObjectPath::RelativeTo(nullptr).With(5)},
  };
  for (const Case& c : cases) {
    ObjectPath got = AbsolutePath(c.path);
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.ToText();
  }
}

TEST_F(FocusManagerTest, SelectionRelativeToItselfIsMadeAbsolute) {
  FocusManager& fm = FocusManager::Instance();
  fm.SetSelection(NodePath(2));
  // A selection given relative to the selection itself is stored as the previous absolute
  // selection, NodePath(2), so it never refers to itself.
  fm.SetSelection(ObjectPath::CurrentSelection());
  EXPECT_EQ(fm.Selection(), NodePath(2));
  ObjectPath p = ObjectPath::CurrentSelection().With(1300);
  EXPECT_EQ(ResolvePath(p), kSelectMember);
}

TEST_F(FocusManagerTest, SelectionChangesAreReported) {
  struct Views : FocusViews {
    void WindowCommand(int32_t, DObject&, const ObjectPath&) override {}
    void OpenInView(int32_t, DObject&, const ObjectPath&, bool) override {}
    void SelectionChanged(const ObjectPath& p) override { seen.push_back(p.ToText()); }
    std::vector<std::string> seen;
  } views;
  FocusManager::Instance().SetViews(&views);
  FocusManager::Instance().SetSelection(NodePath(0));
  // The views hear two changes: node 0 from the SetSelection call, then node 1 after 148 runs on
  // node 0.
  EXPECT_EQ(CommandCall::Invoke(NodePath(0).With(148), nullptr), 1);
  EXPECT_EQ(views.seen, (std::vector<std::string>{"121/1024/[0]", "121/1024/[1]"}));
}

TEST_F(FocusManagerTest, SinkStack) {
  FocusManager& fm = FocusManager::Instance();
  ResultSink a, b;
  EXPECT_EQ(fm.TopSink(), nullptr);
  fm.PushSink(&a);
  fm.PushSink(&b);
  EXPECT_EQ(fm.TopSink(), &b);
  fm.PopSink();
  EXPECT_EQ(fm.TopSink(), &a);
  fm.PopSink();
  // Popping an empty stack is expected to do nothing.
  fm.PopSink();
  EXPECT_EQ(fm.TopSink(), nullptr);
}

}  // namespace
