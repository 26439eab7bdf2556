/*
 * Checks growth and element handling of the two array types: the pointer array holds 8 slots after
 * its first Add and 16 after the ninth, the value array 10 and then 20.
 */
#include "base/arrays.h"

#include <gtest/gtest.h>

TEST(ArraysTest, PointerArrayStartsWithEightSlotsAndDoubles) {
  DPtrArray<int> a;
  a.Add(std::make_unique<int>(1));
  EXPECT_EQ(a.Capacity(), 8u);
  for (int i = 0; i < 8; ++i) a.Add(std::make_unique<int>(i));
  EXPECT_EQ(a.Capacity(), 16u);
  EXPECT_EQ(*a[0], 1);
  // Release(0) hands the element back and the size drops from 9 to 8.
  auto taken = a.Release(0);
  EXPECT_EQ(*taken, 1);
  EXPECT_EQ(a.Size(), 8u);
  a.Resize(2, [] { return std::make_unique<int>(0); });
  EXPECT_EQ(a.Size(), 2u);
  a.Resize(4, [] { return std::make_unique<int>(7); });
  EXPECT_EQ(*a[3], 7);
}

TEST(ArraysTest, ValueArrayGrowsToTwiceAtLeastTen) {
  DValueArray<int> a;
  a.Add(1);
  EXPECT_EQ(a.Capacity(), 10u);
  for (int i = 0; i < 10; ++i) a.Add(i);
  EXPECT_EQ(a.Capacity(), 20u);
  a.Insert(0, 42);
  EXPECT_EQ(a[0], 42);
  a.Remove(0);
  EXPECT_EQ(a[0], 1);
}
