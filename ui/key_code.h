// KeyCode: the framework's own key numbers, and their translation from
// Windows virtual-key codes. A window toolkit translates its own key codes
// into the same numbers.
#pragma once

#include <cstdint>

enum KeyCode : int32_t {
  kKeyNone = 0,  // any other key; never bound
  kKeyUp = 1,
  kKeyDown = 2,
  kKeyLeft = 3,
  kKeyRight = 4,
  kKeyEnter = 5,
  kKeyPageUp = 6,
  kKeyPageDown = 7,
  kKeyHome = 8,
  kKeyEnd = 9,
  kKeyDelete = 10,
  kKeyBackspace = 11,
  kKeyTab = 12,
  kKeyEscape = 13,
  kKeySpace = 14,
  kKeyF1 = 15,        // F1..F12 = 15..26
  kKeyDigit0 = 27,    // main keyboard 0..9 = 27..36
  kKeyPad0 = 37,      // numeric keypad 0..9 = 37..46
  kKeyA = 47,         // A..Z = 47..72
  kKeyCtrl = 73,
  kKeyShift = 74,
  kKeyAlt = 75,
};

constexpr int32_t kKeyCodeCount = 76;

constexpr int32_t KeyF(int n) { return kKeyF1 + n - 1; }
constexpr int32_t KeyDigit(int d) { return kKeyDigit0 + d; }
constexpr int32_t KeyPad(int d) { return kKeyPad0 + d; }
constexpr int32_t KeyLetter(char c) { return kKeyA + (c - 'A'); }

// Windows virtual-key codes of the modifier keys.
constexpr int32_t kVkShift = 16;
constexpr int32_t kVkControl = 17;
constexpr int32_t kVkMenu = 18;

// Translates a virtual-key code; every code without a KeyCode gives 0.
int32_t KeyCodeFromVirtualKey(int32_t vk);

// The virtual key behind Ctrl, Shift and Alt (73..75); 0 for every other
// KeyCode.
int32_t StateQueryVirtualKey(int32_t keyCode);

// Source of key states (GetKeyState: the high bit set = the key is down).
class KeyStateSource {
 public:
  virtual ~KeyStateSource() = default;
  virtual int16_t KeyState(int32_t vk) const = 0;
};

// True when the key (Ctrl, Shift or Alt) is down; every other KeyCode
// answers that the key is up.
bool IsKeyDown(int32_t keyCode, const KeyStateSource& keys);
