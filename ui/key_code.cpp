/*
 * Maps Windows virtual-key codes to the framework's KeyCode numbers, and asks a KeyStateSource
 * whether Ctrl, Shift or Alt is down.
 */
#include "ui/key_code.h"

int32_t KeyCodeFromVirtualKey(int32_t vk) {
  switch (vk) {
    case 8: return kKeyBackspace;
    case 9: return kKeyTab;
    case 13: return kKeyEnter;
    case 27: return kKeyEscape;
    case 32: return kKeySpace;
    case 33: return kKeyPageUp;
    case 34: return kKeyPageDown;
    case 35: return kKeyEnd;
    case 36: return kKeyHome;
    case 37: return kKeyLeft;
    case 38: return kKeyUp;
    case 39: return kKeyRight;
    case 40: return kKeyDown;
    case 46: return kKeyDelete;
    default: break;
  }
  // Contiguous ranges map by offset: vk 65 gives kKeyA 47, and vk 114 gives kKeyF1 + 2 = 17, the
  // F3 key.
  if (vk >= 48 && vk <= 57) return kKeyDigit0 + (vk - 48);
  if (vk >= 65 && vk <= 90) return kKeyA + (vk - 65);
  if (vk >= 96 && vk <= 105) return kKeyPad0 + (vk - 96);
  if (vk >= 112 && vk <= 123) return kKeyF1 + (vk - 112);
  return kKeyNone;
}

int32_t StateQueryVirtualKey(int32_t keyCode) {
  switch (keyCode) {
    case kKeyCtrl: return kVkControl;
    case kKeyShift: return kVkShift;
    case kKeyAlt: return kVkMenu;
    default: return 0;
  }
}

bool IsKeyDown(int32_t keyCode, const KeyStateSource& keys) {
  int32_t vk = StateQueryVirtualKey(keyCode);
  if (vk == 0) return false;
  // The cast to uint16_t tests bit 15, which is set exactly when the 16-bit state is negative.
  return (static_cast<uint16_t>(keys.KeyState(vk)) & 0x8000u) != 0;
}
