/*
 * Decides whether a key-down message is taken by an accelerator binding. The modifier state
 * becomes one number and the virtual key becomes a KeyCode; a plain Escape may first be claimed by
 * the window.
 */
#include "ui/key_dispatch.h"

#include "ui/accelerator_table.h"

int32_t ModifierNumber(bool ctrl, bool shift, bool alt) {
  int down = (ctrl ? 1 : 0) + (shift ? 1 : 0) + (alt ? 1 : 0);
  // Ctrl together with Shift, for example, gives -1, which both dispatchers reject.
  if (down > 1) return -1;
  if (ctrl) return kModCtrl;
  if (shift) return kModShift;
  if (alt) return kModAlt;
  return kModNone;
}

bool DispatchKeyCode(int32_t modifier, int32_t keyCode, KeyTarget* window,
                     const AcceleratorTable& table, ResultSink* sink) {
  if (modifier < 0 || keyCode == kKeyNone) return false;
  // The window is queried only for Escape with no modifier; when it answers non-zero, the binding
  // is not run and false is returned.
  if (modifier == kModNone && keyCode == kKeyEscape && window != nullptr &&
      window->SendMessage(kMsgEscapeQuery) != 0)
    return false;
  return table.KeyPressed(modifier, keyCode, sink);
}

bool DispatchKeyMessage(uint32_t message, int32_t vk, const KeyStateSource& keys,
                        KeyTarget* window, const AcceleratorTable& table, ResultSink* sink) {
  if (message != kMsgKeyDown && message != kMsgSysKeyDown) return false;
  int32_t modifier = ModifierNumber(IsKeyDown(kKeyCtrl, keys), IsKeyDown(kKeyShift, keys),
                                    IsKeyDown(kKeyAlt, keys));
  if (modifier < 0) return false;
  // A key with no KeyCode arrives as kKeyNone, and DispatchKeyCode returns false for it.
  return DispatchKeyCode(modifier, KeyCodeFromVirtualKey(vk), window, table, sink);
}
