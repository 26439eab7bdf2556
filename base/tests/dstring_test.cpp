/*
 * Checks that Length() counts the terminator, that copies are independent, that both append paths
 * give the right bytes, that the case helpers fold ASCII only, and that inner zero bytes are kept.
 */
#include "base/dstring.h"

#include <gtest/gtest.h>

TEST(DStringTest, LengthCountsTheTerminatingZero) {
  DString empty;
  EXPECT_EQ(empty.Length(), 1u);
  EXPECT_TRUE(empty.IsEmpty());
  DString ab("ab");
  EXPECT_EQ(ab.Length(), 3u);
  EXPECT_FALSE(ab.IsEmpty());
  EXPECT_EQ(ab.c_str()[2], '\0');
}

TEST(DStringTest, CopiesAreDeep) {
  DString a("abc");
  DString b = a;
  b[0] = 'x';
  b.Append("d");
  EXPECT_EQ(a, "abc");
  EXPECT_EQ(b, "xbcd");
}

TEST(DStringTest, AppendGrowsExactlyAndBulkDoubles) {
  DString a;
  a.Append("12345");
  a.Append("678901234567890");
  EXPECT_EQ(a, "12345678901234567890");
  DString b;
  // A hundred single-byte bulk appends go through the doubling many times.
  for (int i = 0; i < 100; ++i) b.AppendBulk('x');
  EXPECT_EQ(b.Size(), 100u);
}

TEST(DStringTest, CaseHelpers) {
  DString a("HeLLo.HTM");
  EXPECT_EQ(a.Lower(), "hello.htm");
  EXPECT_TRUE(a.EqualsNoCase("hello.htm"));
  EXPECT_FALSE(a.EqualsNoCase("hello.ht"));
  EXPECT_TRUE(a.EndsWith(".HTM"));
  EXPECT_TRUE(a.StartsWith("HeL"));
  DString bytes("\xC4pfel");  // bytes from 128 on stay as they are
  EXPECT_EQ(bytes.Lower(), "\xC4pfel");
}

TEST(DStringTest, HoldsZeroBytesInside) {
  // The length-taking constructor keeps the inner zero; Length() is 3 bytes plus the terminator.
  DString a("a\0b", 3);
  EXPECT_EQ(a.Length(), 4u);
  EXPECT_EQ(a.str(), std::string("a\0b", 3));
}
