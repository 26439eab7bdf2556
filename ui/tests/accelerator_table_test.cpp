/*
 * Exercises AcceleratorTable on the CommandTest tree. Bindings are added by modifier and key code
 * and looked up with Find, and each entry keeps an interned handle in the global CommandRegistry.
 * The tests check which modifier and key values are accepted, and that rebinding or clearing
 * releases the registry entry. They also check that KeyPressed runs the bound path through the
 * tree, and that an entry read back from a container interns the same handle as the entry it was
 * written from.
 */
#include "ui/accelerator_table.h"

#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "ui/tests/command_fixture.h"

namespace {

class AcceleratorTableTest : public CommandTest {};

TEST_F(AcceleratorTableTest, BindingsOutsideTheTablesAreRefused) {
  AcceleratorTable t;
  struct Case {
    int32_t modifier, key;
    bool ok;
  };
  // Each case sits on or just past an edge. Modifier 0 and 3 with key 1 and 75 are accepted, while
  // modifier -1 or 4 and key 0, 76 or -3 are refused, so only the first two cases add a binding.
  const Case cases[] = {{0, 1, true},  {3, 75, true},  {1, 0, false}, {-1, 5, false},
                        {4, 5, false}, {1, 76, false}, {2, -3, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(t.AddBinding(c.modifier, c.key, "k", ObjectPath::Project().With(1)), c.ok)
        << c.modifier << "/" << c.key;
    EXPECT_EQ(t.Find(c.modifier, c.key) != nullptr, c.ok) << c.modifier << "/" << c.key;
  }
  EXPECT_EQ(t.Count(), 2u);
}

TEST_F(AcceleratorTableTest, EntryKeepsNameKeyAndInternedCommand) {
  AcceleratorTable t;
  ObjectPath cmd = ObjectPath::CurrentSelection().With(147);
  t.AddBinding(kModShift, kKeyUp, "Shift+Up", cmd);
  const AcceleratorEntry* e = t.Find(kModShift, kKeyUp);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->keyName(), "Shift+Up");
  EXPECT_EQ(e->modifier(), kModShift);
  EXPECT_EQ(e->keyCode(), kKeyUp);
  ASSERT_NE(CommandRegistry::Global().Path(e->handle()), nullptr);
  EXPECT_EQ(*CommandRegistry::Global().Path(e->handle()), cmd);
  EXPECT_EQ(t.Find(kModNone, kKeyUp), nullptr);
  EXPECT_EQ(t.Find(kModCtrl, kKeyUp), nullptr);
}

TEST_F(AcceleratorTableTest, ReplacingOrClearingReleasesTheRegistryEntry) {
  AcceleratorTable t;
  t.AddBinding(kModCtrl, KeyLetter('N'), "Ctrl+N", ObjectPath::AppInfo().With(158));
  int32_t first = t.Find(kModCtrl, KeyLetter('N'))->handle();
  // Binding the same modifier and key again replaces the entry, so the first handle becomes
  // invalid and the registry keeps only the new command.
  t.AddBinding(kModCtrl, KeyLetter('N'), "Ctrl+N", ObjectPath::AppInfo().With(159));
  EXPECT_FALSE(CommandRegistry::Global().IsValid(first));
  EXPECT_EQ(CommandRegistry::Global().Count(), 1u);
  t.Clear();
  EXPECT_EQ(CommandRegistry::Global().Count(), 0u);
  EXPECT_EQ(t.Count(), 0u);
}

TEST_F(AcceleratorTableTest, KeyPressedRunsTheCommand) {
  AcceleratorTable t;
  t.AddBinding(kModNone, KeyF(3), "F3", ObjectPath::Project().With(1055));
  EXPECT_TRUE(t.KeyPressed(kModNone, KeyF(3), nullptr));
  // The last logged execute is the project (class 1024) acting on 1055, so the bound path was run
  // through the tree.
  EXPECT_EQ(Calls().back(), (std::pair<int32_t, int32_t>{1024, 1055}));
  // Nothing is bound to Shift+F3, so KeyPressed reports the key as not handled.
  EXPECT_FALSE(t.KeyPressed(kModShift, KeyF(3), nullptr));
}

TEST_F(AcceleratorTableTest, EntryRoundTripThroughAContainer) {
  AcceleratorEntry e("Ctrl+Tab", kModCtrl, kKeyTab, ObjectPath::GuiState().With(102).With(179));
  std::string bytes = DWriter().SaveToMemory(e);
  AcceleratorEntry back;
  ASSERT_TRUE(DReader().LoadFromMemory(back, bytes));
  EXPECT_EQ(back.keyName(), "Ctrl+Tab");
  EXPECT_EQ(back.modifier(), kModCtrl);
  EXPECT_EQ(back.keyCode(), kKeyTab);
  EXPECT_EQ(back.command(), e.command());
  // Read bindings intern their command like built ones.
  EXPECT_EQ(back.handle(), e.handle());
  // The original and the read entry share one handle, so the registry counts two holders for it.
  EXPECT_EQ(CommandRegistry::Global().Holders(e.handle()), 2u);
}

}  // namespace
