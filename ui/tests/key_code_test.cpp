/*
 * Tests the mapping of virtual-key numbers to KeyCodes, and the modifier-state queries that read a
 * KeyStateSource through a test double.
 */
#include "ui/key_code.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodeTest, VirtualKeyTranslation) {
  struct Case {
    int32_t vk;
    int32_t key;
  };
  const Case cases[] = {
      {8, 11},   {9, 12},   {13, 5},   {27, 13},  {32, 14},  {33, 6},   {34, 7},
      {35, 9},   {36, 8},   {37, 3},   {38, 1},   {39, 4},   {40, 2},   {46, 10},
      {48, 27},  {57, 36},  {65, 47},  {78, 60},  {90, 72},  {96, 37},  {105, 46},
      {112, 15}, {123, 26},
      // no KeyCode
      {0, 0},    {16, 0},   {17, 0},   {18, 0},   {45, 0},   {47, 0},   {58, 0},
      {64, 0},   {91, 0},   {95, 0},   {106, 0},  {111, 0},  {124, 0},  {255, 0},
      {-1, 0},   {1000, 0},
  };
  // Inputs without a KeyCode, including -1 and 1000, give 0. Letters 65..90 map to 47..72, so 'N'
  // (78) gives 60.
  for (const Case& c : cases) EXPECT_EQ(KeyCodeFromVirtualKey(c.vk), c.key) << "VK " << c.vk;
}

TEST(KeyCodeTest, EveryKeyCodeComesFromOneVirtualKey) {
  int hits[kKeyCodeCount] = {};
  // hits is indexed by the result, so every result for 0..255 must be below kKeyCodeCount. Codes
  // 1..72 must each come from exactly one virtual key, and codes above 72 from none.
  for (int vk = 0; vk < 256; ++vk) ++hits[KeyCodeFromVirtualKey(vk)];
  for (int k = 1; k <= 72; ++k) EXPECT_EQ(hits[k], 1) << "KeyCode " << k;
  for (int k = 73; k < kKeyCodeCount; ++k) EXPECT_EQ(hits[k], 0) << "KeyCode " << k;
}

class States : public KeyStateSource {
 public:
  int16_t KeyState(int32_t vk) const override {
    queried = vk;
    // Only the key equal to down reports the high bit 0x8000. Every other key reports the low
    // toggle bit alone, which IsKeyDown must not treat as pressed.
    return vk == down ? static_cast<int16_t>(0x8000) : static_cast<int16_t>(toggledOnly);
  }
  int32_t down = 0;
  int16_t toggledOnly = 1;  // low bit: toggle state, not "down"
  mutable int32_t queried = -1;
};

TEST(KeyCodeTest, StateQueries) {
  struct Case {
    int32_t key;
    int32_t vk;
  };
  const Case cases[] = {{kKeyCtrl, 17}, {kKeyShift, 16}, {kKeyAlt, 18}, {kKeyA, 0}, {kKeyNone, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(StateQueryVirtualKey(c.key), c.vk) << c.key;
    States s;
    s.down = c.vk;
    // A KeyCode with no state-query key (vk 0) is never down. Setting down to -5 matches no
    // queried key, so every KeyCode reads as up.
    EXPECT_EQ(IsKeyDown(c.key, s), c.vk != 0) << c.key;
    s.down = -5;
    EXPECT_FALSE(IsKeyDown(c.key, s)) << c.key;
  }
}

}  // namespace
