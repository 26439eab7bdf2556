// Key dispatch: runs before a key message is translated, on the UI thread.
// Only key-down messages count; exactly one or no modifier may be down; with
// no modifier, Escape is first offered to the window that receives it.
#pragma once

#include <cstdint>

#include "ui/key_code.h"

class AcceleratorTable;
class ResultSink;

constexpr uint32_t kMsgKeyDown = 0x100;
constexpr uint32_t kMsgSysKeyDown = 0x104;
// Asked of the receiving window before the Escape binding runs; a non-zero
// answer means the window has used the Escape itself.
constexpr uint32_t kMsgEscapeQuery = 0x240C;

// The window that receives a key.
class KeyTarget {
 public:
  virtual ~KeyTarget() = default;
  virtual int64_t SendMessage(uint32_t message) = 0;
};

// Modifier number from the states of Ctrl, Shift and Alt: 0 none, 1 Ctrl,
// 2 Shift, 3 Alt; -1 for two or three of them (never a binding).
int32_t ModifierNumber(bool ctrl, bool shift, bool alt);

// Steps 4 and 5 for a key already translated: the Escape query, then the
// binding. True when the key was handled and must not be translated further.
bool DispatchKeyCode(int32_t modifier, int32_t keyCode, KeyTarget* window,
                     const AcceleratorTable& table, ResultSink* sink);

// The whole dispatch for a Windows key message with a virtual-key code.
bool DispatchKeyMessage(uint32_t message, int32_t vk, const KeyStateSource& keys,
                        KeyTarget* window, const AcceleratorTable& table, ResultSink* sink);
