/*
 * Tests DispatchKeyMessage and DispatchKeyCode against an AcceleratorTable filled with bindings
 * whose commands end at 3000 + n. Ran() reads n back from the CommandTest call log. Keys supplies
 * the Ctrl, Shift and Alt states, and Window records each message sent to the target and answers
 * the escape query.
 */
#include "ui/key_dispatch.h"

#include "ui/accelerator_bindings.h"
#include "ui/accelerator_table.h"
#include "ui/tests/command_fixture.h"

namespace {

class Keys : public KeyStateSource {
 public:
  int16_t KeyState(int32_t vk) const override {
    bool down = (vk == kVkControl && ctrl) || (vk == kVkShift && shift) || (vk == kVkMenu && alt);
    // Any key other than the three modifiers reads as up.
    return down ? static_cast<int16_t>(0x8000) : 0;
  }
  bool ctrl = false, shift = false, alt = false;
};

class Window : public KeyTarget {
 public:
  int64_t SendMessage(uint32_t message) override {
    messages.push_back(message);
    // Answering 1 means the window uses Escape itself; Window also records every message so tests
    // can check exactly what was asked.
    return usesEscape ? 1 : 0;
  }
  std::vector<uint32_t> messages;
  bool usesEscape = false;
};

// Each bound command ends at a distinct id on the project, so the log tells
// which binding ran.
class KeyDispatchTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    table.AddBinding(kModCtrl, KeyLetter('N'), "Ctrl+N", Cmd(1));
    // Ctrl+1 is bound twice with the same label and command, once for the main keyboard and once
    // for the keypad.
    table.AddBinding(kModCtrl, KeyDigit(1), "Ctrl+1", Cmd(2));
    table.AddBinding(kModCtrl, KeyPad(1), "Ctrl+1", Cmd(2));
    table.AddBinding(kModNone, kKeyEscape, "Esc", Cmd(3));
    table.AddBinding(kModShift, kKeyUp, "Shift+Up", Cmd(4));
    table.AddBinding(kModAlt, KeyF(4), "Alt+F4", Cmd(5));
    table.AddBinding(kModNone, KeyF(3), "F3", Cmd(6));
  }
  // For example, Cmd(3) ends at id 3003.
  static ObjectPath Cmd(int32_t n) { return ObjectPath::Project().With(3000 + n); }
  // The command that ran (1..6), 0 for none.
  int32_t Ran() {
    int32_t r = 0;
    // The last logged call with class 1024 decides the result, so a call (1024, 3006) gives 6. The
    // log is then cleared so the next case starts empty.
    for (auto& c : Calls())
      if (c.first == 1024) r = c.second - 3000;
    Calls().clear();
    return r;
  }
  AcceleratorTable table;
  Window window;
};

struct KeyCase {
  const char* what;
  uint32_t message;
  int32_t vk;
  bool ctrl, shift, alt;
  bool handled;
  int32_t command;
};

TEST_F(KeyDispatchTest, Dispatch) {
  // A binding matches only its exact modifier set, so any extra modifier misses. Keypad 97 hits
  // the KeyPad(1) binding while 98 has none, and the key-up and character cases are not
  // dispatched.
  const KeyCase cases[] = {
      {"Ctrl+N", kMsgKeyDown, 'N', true, false, false, true, 1},
      {"Ctrl+Shift+N", kMsgKeyDown, 'N', true, true, false, false, 0},
      {"Ctrl+Alt+N", kMsgKeyDown, 'N', true, false, true, false, 0},
      {"Ctrl+Shift+Alt+N", kMsgKeyDown, 'N', true, true, true, false, 0},
      {"N alone", kMsgKeyDown, 'N', false, false, false, false, 0},
      {"Shift+N", kMsgKeyDown, 'N', false, true, false, false, 0},
      {"Ctrl+1 main keyboard", kMsgKeyDown, '1', true, false, false, true, 2},
      {"Ctrl+1 keypad", kMsgKeyDown, 97, true, false, false, true, 2},
      {"Ctrl+2 keypad", kMsgKeyDown, 98, true, false, false, false, 0},
      {"Shift+Up", kMsgKeyDown, 38, false, true, false, true, 4},
      {"Ctrl+Shift+Up", kMsgKeyDown, 38, true, true, false, false, 0},
      {"Alt+F4 as a system key", kMsgSysKeyDown, 115, false, false, true, true, 5},
      {"F3", kMsgKeyDown, 114, false, false, false, true, 6},
      {"F3 key up", 0x101, 114, false, false, false, false, 0},
      {"F3 as a character", 0x102, 114, false, false, false, false, 0},
      {"Ctrl with a key without KeyCode", kMsgKeyDown, 45, true, false, false, false, 0},
  };
  for (const KeyCase& c : cases) {
    Keys k;
    k.ctrl = c.ctrl;
    k.shift = c.shift;
    k.alt = c.alt;
    // Each case builds fresh modifier states; the result and the command run are checked
    // separately.
    EXPECT_EQ(DispatchKeyMessage(c.message, c.vk, k, &window, table, nullptr), c.handled) << c.what;
    EXPECT_EQ(Ran(), c.command) << c.what;
  }
}

TEST_F(KeyDispatchTest, EscapeUsedByTheWindowDoesNotReachItsBinding) {
  Keys none;
  window.usesEscape = true;
  // With the window claiming Escape, dispatch returns false, runs nothing and sends exactly one
  // kMsgEscapeQuery.
  EXPECT_FALSE(DispatchKeyMessage(kMsgKeyDown, 27, none, &window, table, nullptr));
  EXPECT_EQ(Ran(), 0);
  EXPECT_EQ(window.messages, (std::vector<uint32_t>{kMsgEscapeQuery}));

  window.usesEscape = false;
  EXPECT_TRUE(DispatchKeyMessage(kMsgKeyDown, 27, none, &window, table, nullptr));
  EXPECT_EQ(Ran(), 3);

  // Only Escape without modifiers asks the window.
  window.messages.clear();
  Keys ctrl;
  ctrl.ctrl = true;
  EXPECT_TRUE(DispatchKeyMessage(kMsgKeyDown, 'N', ctrl, &window, table, nullptr));
  EXPECT_FALSE(DispatchKeyMessage(kMsgKeyDown, 27, ctrl, &window, table, nullptr));
  EXPECT_TRUE(window.messages.empty());
  // Empties the log of the Ctrl+N call.
  Ran();
}

TEST_F(KeyDispatchTest, ModifierNumbers) {
  struct Case {
    bool ctrl, shift, alt;
    int32_t modifier;
  };
  // 0 means no modifier, 1 Ctrl, 2 Shift and 3 Alt. Any combination of two or more gives -1.
  const Case cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
                        {false, false, true, 3},  {true, true, false, -1}, {true, false, true, -1},
                        {false, true, true, -1},  {true, true, true, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(ModifierNumber(c.ctrl, c.shift, c.alt), c.modifier)
        << c.ctrl << c.shift << c.alt;
}

TEST_F(KeyDispatchTest, KeyCodesFromAToolkitUseTheSameTable) {
  // DispatchKeyCode takes the modifier number and KeyCode directly and reaches the keypad binding,
  // just as the message path does.
  EXPECT_TRUE(DispatchKeyCode(kModCtrl, KeyPad(1), &window, table, nullptr));
  EXPECT_EQ(Ran(), 2);
  // A modifier of -1 or a key of kKeyNone is not dispatched.
  EXPECT_FALSE(DispatchKeyCode(-1, KeyLetter('N'), &window, table, nullptr));
  EXPECT_FALSE(DispatchKeyCode(kModCtrl, kKeyNone, &window, table, nullptr));
  // A null target is accepted for Escape; with no window to ask, the binding runs.
  EXPECT_TRUE(DispatchKeyCode(kModNone, kKeyEscape, nullptr, table, nullptr));
  EXPECT_EQ(Ran(), 3);
}

TEST_F(KeyDispatchTest, BoundCommandRunsEvenWhenItIsRefused) {
  // The key counts as handled once a binding exists.
  CallLog::Get().refuseClass = 1024;
  CallLog::Get().refuseId = 3006;
  Keys none;
  // The F3 command 3006 is the refused one, yet Ran still finds it, so the refused call is logged
  // too.
  EXPECT_TRUE(DispatchKeyMessage(kMsgKeyDown, 114, none, &window, table, nullptr));
  EXPECT_EQ(Ran(), 6);
}

}  // namespace
