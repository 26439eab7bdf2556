/*
 * Checks ResolvePath and SelectWalk, which walk an ObjectPath step by step from the application,
 * the project, the GUI state or a focus path. They report whether the path ends on an object, a
 * member, a command, a bad index or nothing. The CommandTest fixture supplies the app with its
 * project, nodes and GUI state, and NodePath builds a path to one project element. A walk writes
 * the object it reaches at each step into the path, so several tests inspect the path after the
 * call.
 */
#include "ui/select_walk.h"

#include "ui/tests/command_fixture.h"

namespace {

class SelectWalkTest : public CommandTest {};

// One row of the status table: a label for failure output, the path and the expected status.
struct WalkCase {
  const char* what;
  ObjectPath path;
  int32_t status;
};

// Index 3 is past the element array. Member 1313, undeclared command 1056, the skipped object 1400
// and anything below it give kSelectNotFound.
TEST_F(SelectWalkTest, StatusesOfPaths) {
  const WalkCase cases[] = {
      {"application", ObjectPath::Application(), kSelectObject},
      {"application info", ObjectPath::AppInfo(), kSelectObject},
      {"gui state", ObjectPath::GuiState(), kSelectObject},
      {"project", ObjectPath::Project(), kSelectObject},
      {"element 1", NodePath(1), kSelectObject},
      {"element past the end", NodePath(3), kSelectBadIndex},
      {"member of an element", NodePath(0).With(1300), kSelectMember},
      {"int member", ObjectPath::Project().With(1310), kSelectMember},
      {"bit member", ObjectPath::Project().With(1312), kSelectMember},
      {"file-only member", ObjectPath::Project().With(1313), kSelectNotFound},
      {"bool of gui state", ObjectPath::GuiState().With(30), kSelectMember},
      {"declared command", ObjectPath::Project().With(1055), kSelectCommand},
      {"base command", NodePath(2).With(147), kSelectCommand},
      {"undeclared command", ObjectPath::Project().With(1056), kSelectNotFound},
      {"object that walks skip", ObjectPath::AppInfo().With(1400), kSelectNotFound},
      {"member of a skipped object", ObjectPath::AppInfo().With(1400).With(1401),
       kSelectNotFound},
      {"project under info", ObjectPath::AppInfo().With(1024), kSelectNotFound},
      {"empty path", ObjectPath(), kSelectNotFound},
  };
  for (const WalkCase& c : cases) {
    // ResolvePath fills in the path it is given, so each case walks its own copy.
    ObjectPath p = c.path;
    EXPECT_EQ(ResolvePath(p), c.status) << c.what << " " << p.ToText();
  }
}

// Steps 0 to 2 hold the application, the project and node 1. The member step has no object of its
// own and stays null.
TEST_F(SelectWalkTest, RecordsTheObjectOfEveryStep) {
  ObjectPath p = NodePath(1).With(1300);
  ASSERT_EQ(ResolvePath(p), kSelectMember);
  EXPECT_EQ(p.Step(0).object, &app);
  EXPECT_EQ(p.Step(1).object, &app.project);
  EXPECT_EQ(p.Step(2).object, app.project.nodes[1]);
  EXPECT_EQ(p.Step(3).object, nullptr);
}

// One SelectWalk can be reused: the second Resolve replaces the member type and address from the
// first.
TEST_F(SelectWalkTest, MemberFoundGivesTypeAndAddress) {
  SelectWalk w;
  ObjectPath p = ObjectPath::Project().With(1310);
  ASSERT_EQ(w.Resolve(p), kSelectMember);
  EXPECT_EQ(w.memberType(), kTypeInt32);
  EXPECT_EQ(w.memberAddress(), &app.project.counter);

  ObjectPath b = ObjectPath::Project().With(1312);
  ASSERT_EQ(w.Resolve(b), kSelectMember);
  EXPECT_EQ(w.memberType(), 16 + 2);
  EXPECT_EQ(w.memberAddress(), &app.project.flags);
}

// The first step of an absolute path is compared with the application class id, so changing it
// fails. Without an application set in FocusManager, no absolute path resolves.
TEST_F(SelectWalkTest, AbsolutePathMustNameTheApplicationClass) {
  ObjectPath p = ObjectPath::Application();
  p.Step(0).id = 122;
  EXPECT_EQ(ResolvePath(p), kSelectNotFound);
  FocusManager::Instance().SetApplication(nullptr);
  ObjectPath q = ObjectPath::Application();
  EXPECT_EQ(ResolvePath(q), kSelectNotFound);
}

TEST_F(SelectWalkTest, SingleStepWithoutMatchResolvesToItsStart) {
  ObjectPath p = ObjectPath::ForObject(app.info.gui);
  p.Step(0).id = 9999;  // not compared for a relative start
  // A one-step path made by ForObject ends on that object itself.
  EXPECT_EQ(ResolvePath(p), kSelectObject);
  EXPECT_EQ(p.LastObject(), &app.info.gui);
}

// CurrentSelection and CurrentContext start from the paths held by FocusManager. The walk resolves
// those paths first and records their end object as step 0.
TEST_F(SelectWalkTest, RelativeToTheFocusPaths) {
  FocusManager::Instance().SetSelection(NodePath(2));
  FocusManager::Instance().SetContext(ObjectPath::GuiState());
  ObjectPath sel = ObjectPath::CurrentSelection().With(1300);
  EXPECT_EQ(ResolvePath(sel), kSelectMember);
  EXPECT_EQ(sel.Step(0).object, app.project.nodes[2]);
  ObjectPath ctx = ObjectPath::CurrentContext().With(30);
  EXPECT_EQ(ResolvePath(ctx), kSelectMember);
  EXPECT_EQ(ctx.Step(0).object, &app.info.gui);
}

// A focus path that is empty, has an index out of range or ends on a member gives no start object,
// so nothing below it resolves.
TEST_F(SelectWalkTest, FocusPathThatDoesNotResolveToAnObject) {
  const ObjectPath roots[] = {ObjectPath(), NodePath(7), ObjectPath::Project().With(1310)};
  for (const ObjectPath& root : roots) {
    FocusManager::Instance().SetSelection(root);
    ObjectPath p = ObjectPath::CurrentSelection().With(147);
    EXPECT_EQ(ResolvePath(p), kSelectNotFound) << root.ToText();
  }
}

// RelativeTo starts from the end of another path; a null base gives no start.
TEST_F(SelectWalkTest, RelativeToAnotherPath) {
  ObjectPath base = NodePath(0);
  ObjectPath p = ObjectPath::RelativeTo(&base).With(1301);
  EXPECT_EQ(ResolvePath(p), kSelectMember);
  ObjectPath self = ObjectPath::RelativeTo(nullptr);
  EXPECT_EQ(ResolvePath(self), kSelectNotFound);
}

// a and b refer to each other, so the walk must stop without resolving instead of following them
// forever.
TEST_F(SelectWalkTest, PathsRelativeToEachOtherDoNotLoop) {
  ObjectPath a = ObjectPath::RelativeTo(nullptr);
  ObjectPath b = ObjectPath::RelativeTo(&a);
  a = ObjectPath::RelativeTo(&b);
  ObjectPath p = a;
  EXPECT_EQ(ResolvePath(p), kSelectNotFound);
}

// Changing the index after a walk makes the recorded object stale. The walk clears it, so the
// failed step holds null and not node 1.
TEST_F(SelectWalkTest, StaleObjectsAreClearedBeforeAWalk) {
  ObjectPath p = NodePath(1);
  ASSERT_EQ(ResolvePath(p), kSelectObject);
  p.Last().index = 5;
  EXPECT_EQ(ResolvePath(p), kSelectBadIndex);
  EXPECT_EQ(p.Last().object, nullptr);
}

}  // namespace
