/*
 * Checks the key bindings that the framework and the application install into an AcceleratorTable
 * against expected lists: each entry's key name and command path, built from a start letter plus
 * ids, and the total count, so no unlisted binding exists. Keys are given as raw codes. One name
 * can appear under two codes bound to the same path, as "Ctrl+1" does.
 */
#include "ui/accelerator_bindings.h"

#include "ui/accelerator_table.h"
#include "ui/tests/command_fixture.h"

namespace {

class AcceleratorBindingsTest : public CommandTest {};

// start: "I" application info, "G" GUI state, "S" current selection,
// "C" current context.
struct Binding {
  const char* name;
  int32_t modifier;
  int32_t key;
  char start;
  std::vector<int32_t> ids;
};

ObjectPath Expected(const Binding& b) {
  // Any start letter other than I, G or S selects the current context, as the 'C' rows do.
  ObjectPath p = b.start == 'I'   ? ObjectPath::AppInfo()
                 : b.start == 'G' ? ObjectPath::GuiState()
                 : b.start == 'S' ? ObjectPath::CurrentSelection()
                                  : ObjectPath::CurrentContext();
  for (int32_t id : b.ids) p.Add(id);
  return p;
}

void Check(const AcceleratorTable& t, const std::vector<Binding>& list) {
  for (const Binding& b : list) {
    const AcceleratorEntry* e = t.Find(b.modifier, b.key);
    // ASSERT leaves this Check call at the first missing key, so no null entry is read.
    ASSERT_NE(e, nullptr) << b.name << " key " << b.key;
    EXPECT_EQ(e->keyName(), b.name) << b.name;
    EXPECT_EQ(e->command(), Expected(b)) << b.name << ": " << e->command().ToText();
  }
}

const std::vector<Binding> kFramework = {
    {"Ctrl+N", 1, 60, 'I', {158}},       {"Ctrl+O", 1, 61, 'I', {159}},
    {"Ctrl+S", 1, 65, 'I', {160}},       {"Ctrl+X", 1, 70, 'G', {170, 172}},
    {"Ctrl+C", 1, 49, 'G', {170, 173}},  {"Ctrl+V", 1, 68, 'G', {170, 174}},
    {"Ctrl+Enter", 1, 5, 'C', {139}},    {"Ctrl+Del", 1, 10, 'C', {138}},
    {"Ctrl+Up", 1, 1, 'G', {102, 180}},  {"Ctrl+Down", 1, 2, 'G', {102, 179}},
    {"Ctrl+Tab", 1, 12, 'G', {102, 179}}, {"Ctrl+1", 1, 28, 'G', {127, 30}},
    {"Ctrl+1", 1, 38, 'G', {127, 30}},   {"Ctrl+2", 1, 29, 'G', {128, 30}},
    {"Ctrl+2", 1, 39, 'G', {128, 30}},   {"Ctrl+3", 1, 30, 'G', {129, 30}},
    {"Ctrl+3", 1, 40, 'G', {129, 30}},   {"Ctrl+4", 1, 31, 'G', {214, 30}},
    {"Ctrl+4", 1, 41, 'G', {214, 30}},   {"Shift+Up", 2, 1, 'S', {147}},
    {"Shift+Down", 2, 2, 'S', {148}},
};

const std::vector<Binding> kApplication = {
    {"F4", 0, 18, 'S', {154}},           {"F3", 0, 17, 'S', {1055}},
    {"F5", 0, 19, 'S', {1174}},          {"F6", 0, 20, 'S', {1172}},
    {"Shift+F4", 2, 18, 'S', {1191}},    {"Ctrl+P", 1, 62, 'S', {1069}},
    {"Shift+F3", 2, 17, 'S', {1095}},    {"Ctrl+5", 1, 32, 'G', {1056, 30}},
    {"Ctrl+5", 1, 42, 'G', {1056, 30}},  {"Esc", 0, 13, 'S', {1149}},
};

TEST_F(AcceleratorBindingsTest, FrameworkBindings) {
  AcceleratorTable t;
  AddFrameworkKeyBindings(t);
  Check(t, kFramework);
  // Equal counts mean the framework installs exactly the listed bindings and no others.
  EXPECT_EQ(t.Count(), kFramework.size());
}

TEST_F(AcceleratorBindingsTest, ApplicationBindingsAfterTheFramework) {
  AcceleratorTable t;
  AddFrameworkKeyBindings(t);
  AddApplicationKeyBindings(t);
  Check(t, kFramework);
  Check(t, kApplication);
  // Application bindings are added alongside the framework's, replacing none of them, so both
  // lists still match and the counts add up.
  EXPECT_EQ(t.Count(), kFramework.size() + kApplication.size());
}

TEST_F(AcceleratorBindingsTest, SameCommandSharesOneRegistryEntry) {
  AcceleratorTable t;
  AddFrameworkKeyBindings(t);
  // Keys bound to the same path share one handle: Tab and Down both go to G>102>179, and digit 3
  // and keypad 3 share a command, while Up and Down, with different paths, do not.
  EXPECT_EQ(t.Find(kModCtrl, kKeyTab)->handle(), t.Find(kModCtrl, kKeyDown)->handle());
  EXPECT_EQ(t.Find(kModCtrl, KeyDigit(3))->handle(), t.Find(kModCtrl, KeyPad(3))->handle());
  EXPECT_NE(t.Find(kModCtrl, kKeyUp)->handle(), t.Find(kModCtrl, kKeyDown)->handle());
}

}  // namespace
