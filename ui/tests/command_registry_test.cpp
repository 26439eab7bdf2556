/*
 * Exercises the process-wide command registry. Adding a command returns an integer handle, equal
 * entries share one slot with a holder count, and a freed slot is handed out again. Run, IsChecked
 * and IsEnabled act through the path stored in the slot. The CommandTest fixture supplies the app
 * object and the Calls log that the assertions read.
 */
#include "ui/command_registry.h"

#include "ui/tests/command_fixture.h"

namespace {

class CommandRegistryTest : public CommandTest {
 protected:
  // Every test works on the one global registry rather than on a fresh instance.
  CommandRegistry& reg = CommandRegistry::Global();
};

// Equality takes in the path, the kind and the argument. a and b match on all three, c differs
// only in kind, d and e only in argument value, and f only in where its path starts. So six adds
// give five slots, with a held twice.
TEST_F(CommandRegistryTest, EqualEntriesShareOneSlot) {
  int32_t a = reg.AddPlain(ObjectPath::GuiState().With(102).With(179));
  int32_t b = reg.AddPlain(ObjectPath::GuiState().With(102).With(179));
  int32_t c = reg.AddCheckable(ObjectPath::GuiState().With(102).With(179));
  int32_t d = reg.AddArgument(ObjectPath::GuiState().With(1031), CommandValue::Int32(0));
  int32_t e = reg.AddArgument(ObjectPath::GuiState().With(1031), CommandValue::Int32(2));
  int32_t f = reg.AddPlain(ObjectPath::CurrentSelection().With(179));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(d, e);
  EXPECT_NE(a, f);
  EXPECT_EQ(reg.Holders(a), 2u);
  EXPECT_EQ(reg.Count(), 5u);
  EXPECT_EQ(reg.Kind(c), CommandKind::kCheckable);
  EXPECT_EQ(reg.Kind(d), CommandKind::kArgument);
  ASSERT_NE(reg.Argument(e), nullptr);
  EXPECT_EQ(reg.Argument(e)->AsInt(), 2);
  EXPECT_EQ(reg.Argument(a), nullptr);
}

TEST_F(CommandRegistryTest, ReleaseFreesTheSlotWithTheLastHolder) {
  int32_t a = reg.AddPlain(ObjectPath::Project().With(160));
  reg.AddPlain(ObjectPath::Project().With(160));
  int32_t b = reg.AddPlain(ObjectPath::Project().With(161));
  // The first release only drops the holder count from 2 to 1. The second frees the slot, after
  // which Path answers null.
  reg.Release(a);
  EXPECT_TRUE(reg.IsValid(a));
  reg.Release(a);
  EXPECT_FALSE(reg.IsValid(a));
  EXPECT_EQ(reg.Path(a), nullptr);
  EXPECT_TRUE(reg.IsValid(b));
  int32_t c = reg.AddPlain(ObjectPath::Project().With(245));
  EXPECT_EQ(c, a);  // the freed slot is used again
  EXPECT_EQ(*reg.Path(c), ObjectPath::Project().With(245));
  // Out-of-range handles, negative or past the table, are expected to be ignored by Release and to
  // give 0 from Run and IsEnabled.
  reg.Release(-1);
  reg.Release(999);
  EXPECT_EQ(reg.Run(999, nullptr), 0);
  EXPECT_EQ(reg.IsEnabled(999), 0);
}

TEST_F(CommandRegistryTest, PlainCommandIsInvoked) {
  int32_t h = reg.AddPlain(ObjectPath::Project().With(1055));
  EXPECT_EQ(reg.Run(h, nullptr), 1);
  // Each logged call is a pair of the logged object's number and the member id; here the run
  // reached member 1055.
  EXPECT_EQ(Calls().back(), (std::pair<int32_t, int32_t>{1024, 1055}));
  EXPECT_FALSE(reg.IsChecked(h));
}

TEST_F(CommandRegistryTest, CheckableMemberToggles) {
  int32_t flag = reg.AddCheckable(ObjectPath::GuiState().With(30));
  int32_t bit = reg.AddCheckable(ObjectPath::Project().With(1312));
  int32_t num = reg.AddCheckable(ObjectPath::Project().With(1310));
  struct Step {
    int32_t handle;
    bool before;
  };
  // Each handle is checked, run and checked again. The second step for a handle starts from the
  // state the first run left, so each member is switched on and then back off.
  for (const Step& s : {Step{flag, false}, Step{flag, true}, Step{bit, false}, Step{bit, true},
                        Step{num, false}, Step{num, true}}) {
    EXPECT_EQ(reg.IsChecked(s.handle), s.before) << reg.Path(s.handle)->ToText();
    EXPECT_EQ(reg.Run(s.handle, nullptr), 1) << reg.Path(s.handle)->ToText();
    EXPECT_EQ(reg.IsChecked(s.handle), !s.before) << reg.Path(s.handle)->ToText();
  }
  // After two toggles each, both project members are back at zero.
  EXPECT_EQ(app.project.flags, 0u);
  EXPECT_EQ(app.project.counter, 0);
}

TEST_F(CommandRegistryTest, ArgumentItemsSetTheirMember) {
  int32_t show0 = reg.AddArgument(ObjectPath::Project().With(1310), CommandValue::Int32(0));
  int32_t show2 = reg.AddArgument(ObjectPath::Project().With(1310), CommandValue::Int32(2));
  // An argument item reads as checked when the member already equals its argument, so with the
  // counter at 0 only show0 is checked.
  EXPECT_TRUE(reg.IsChecked(show0));
  EXPECT_FALSE(reg.IsChecked(show2));
  EXPECT_EQ(reg.Run(show2, nullptr), 1);
  EXPECT_EQ(app.project.counter, 2);
  EXPECT_FALSE(reg.IsChecked(show0));
  EXPECT_TRUE(reg.IsChecked(show2));
  EXPECT_EQ(reg.Run(show2, nullptr), 1);  // unchanged still counts as done
}

TEST_F(CommandRegistryTest, AvailabilityFollowsTheTarget) {
  int32_t up0 = reg.AddPlain(NodePath(0).With(147));
  int32_t up1 = reg.AddPlain(NodePath(1).With(147));
  int32_t gone = reg.AddPlain(NodePath(8).With(147));
  // Enablement follows the target node: node 0 refuses 147 while node 1 allows it. The node at
  // index 8, named gone here, also gives 0.
  EXPECT_EQ(reg.IsEnabled(up0), 0);
  EXPECT_EQ(reg.IsEnabled(up1), 1);
  EXPECT_EQ(reg.IsEnabled(gone), 0);
}

}  // namespace
