/*
 * Tests ValueToText and TextToValue, which format and parse a member given by a type code and an
 * untyped pointer, and MakeDateTime, which builds a time value from date parts. The fixture sets
 * TZ to UTC so times print the same everywhere. It also puts four words in the global message
 * table: entries 0 and 1 are shown for false and true, and 2 and 3 are further words that parsing
 * accepts. Value holds one member per storage width, and For picks the one a type code reads and
 * writes. TearDown restores TZ and clears the table.
 */
#include "storage/value_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/message_table.h"
#include "storage/dexchange.h"

namespace {

class ValueTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // TZ may be absent, and hadTz_ tells TearDown whether to restore it or unset it.
    hadTz_ = tz != nullptr;
    if (tz) oldTz_ = tz;
    setenv("TZ", "UTC", 1);
    // tzset makes the C time functions reread TZ at once.
    tzset();
    DMessageTable& t = DMessageTable::Global();
    t.Set(0, "Nein");
    t.Set(1, "Ja");
    t.Set(2, "falsch");
    t.Set(3, "wahr");
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    DMessageTable::Global().Clear();
  }
  bool hadTz_ = false;
  std::string oldTz_;
};

// A member of any type, formatted and parsed through one untyped pointer.
struct Value {
  DString s;
  DByteBlock b;
  bool flag = false;
  int8_t i8 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  float f = 0;
  double d = 0;
  // Number and time share the int32 member, as the tests handle both as 32-bit signed values.
  void* For(int type) {
    switch (type) {
      case kTypeString: return &s;
      case kTypeBytes: return &b;
      case kTypeBool: return &flag;
      case kTypeInt8: return &i8;
      case kTypeInt16: return &i16;
      case kTypeInt32:
      case kTypeNumber:
      case kTypeTime: return &i32;
      case kTypeUInt8: return &u8;
      case kTypeUInt16: return &u16;
      case kTypeFloat: return &f;
      case kTypeDouble: return &d;
      default: return &u32;  // code 8 and the bits
    }
  }
};

}  // namespace

TEST_F(ValueTextTest, Formatting) {
  // One Value serves all cases. Each set touches only the member its type reads, and the string
  // case relies on s being set here.
  Value v;
  v.s = DString("Text mit \xC3\xA4");
  struct Case {
    int type;
    std::function<void(Value&)> set;
    const char* text;
  } cases[] = {
      {kTypeString, [](Value&) {}, "Text mit \xC3\xA4"},
      {kTypeBytes, [](Value& x) { x.b = {}; }, "empty"},
      {kTypeBytes, [](Value& x) { x.b = {0x0A}; }, "0a"},
      {kTypeBytes, [](Value& x) { x.b = {0x00, 0xAB, 0xFF}; }, "00 ab ff"},
      {kTypeBool, [](Value& x) { x.flag = true; }, "Ja"},
      {kTypeBool, [](Value& x) { x.flag = false; }, "Nein"},
      {kTypeInt8, [](Value& x) { x.i8 = -128; }, "-128"},
      {kTypeInt16, [](Value& x) { x.i16 = -300; }, "-300"},
      {kTypeInt32, [](Value& x) { x.i32 = INT32_MIN; }, "-2147483648"},
      {kTypeNumber, [](Value& x) { x.i32 = 42; }, "42"},
      {kTypeUInt8, [](Value& x) { x.u8 = 255; }, "255"},
      {kTypeUInt16, [](Value& x) { x.u16 = 65535; }, "65535"},
      {kTypeUInt32, [](Value& x) { x.u32 = 4294967295u; }, "4294967295"},
      {kTypeFloat, [](Value& x) { x.f = 0.1f; }, "0.1"},
      {kTypeFloat, [](Value& x) { x.f = 123456789.0f; }, "1.2345679e+08"},
      {kTypeDouble, [](Value& x) { x.d = 0.1; }, "0.1"},
      {kTypeDouble, [](Value& x) { x.d = 1.0 / 3.0; }, "0.3333333333333333"},
      {kTypeTime, [](Value& x) { x.i32 = 0; }, "01.01.1970 00:00:00"},
      {kTypeTime, [](Value& x) { x.i32 = 1700000000; }, "14.11.2023 22:13:20"},
      {kTypeTime, [](Value& x) { x.i32 = kTimeUnknown; }, "unknown"},
      {kTypeTime, [](Value& x) { x.i32 = -86400; }, "31.12.1969 00:00:00"},
      {kTypeBit0 + 2, [](Value& x) { x.u32 = 4; }, "Ja"},
      {kTypeBit0 + 2, [](Value& x) { x.u32 = ~4u; }, "Nein"},
      {kTypeBit0 + 31, [](Value& x) { x.u32 = 0x80000000u; }, "Ja"},
      {13, [](Value&) {}, ""},
  };
  for (const Case& c : cases) {
    c.set(v);
    // Bytes print as lower-case hex pairs or empty, bools as table entries 1 and 0, floats in the
    // shortest text that reads back, and times as dd.mm.yyyy hh:mm:ss in UTC or unknown. kTypeBit0
    // + n prints the bool word for bit n, so 4 with bit 2 gives Ja.
    EXPECT_EQ(ValueToText(c.type, v.For(c.type)).str(), c.text) << "type " << c.type;
  }
}

TEST_F(ValueTextTest, Parsing) {
  struct Case {
    int type;
    const char* text;
    bool ok;
    std::string expect;  // ValueToText of the result, or of the unchanged member
  } cases[] = {
      {kTypeString, "beliebig", true, "beliebig"},
      {kTypeString, "", true, ""},
      {kTypeBytes, "EMPTY", true, "empty"},
      {kTypeBytes, "emptyness", true, "empty"},
      {kTypeBytes, "0a ff", true, "0a ff"},
      {kTypeBytes, "0A:fF-10", true, "0a ff 10"},
      {kTypeBytes, "abc", true, "0a bc"},
      {kTypeBytes, "xyz", true, "empty"},
      {kTypeBool, "ja", true, "Ja"},
      {kTypeBool, "JA", true, "Ja"},
      {kTypeBool, "wahr", true, "Ja"},
      {kTypeBool, "WAHR", false, "Nein"},
      {kTypeBool, "nein", true, "Nein"},
      {kTypeBool, "falsch", true, "Nein"},
      {kTypeBool, "Falsch", false, "Nein"},
      {kTypeBool, "", false, "Nein"},
      {kTypeInt8, "-128", true, "-128"},
      {kTypeInt8, "128", false, "0"},
      {kTypeInt16, " 12abc", true, "12"},
      {kTypeInt16, "40000", false, "0"},
      {kTypeInt32, "-2147483648", true, "-2147483648"},
      {kTypeInt32, "2147483648", false, "0"},
      {kTypeInt32, "+7", true, "7"},
      {kTypeInt32, "abc", false, "0"},
      {kTypeInt32, "", false, "0"},
      {kTypeNumber, "99999999999999999999", false, "0"},
      {kTypeUInt8, "255", true, "255"},
      {kTypeUInt8, "256", false, "0"},
      {kTypeUInt16, "-1", false, "0"},
      {kTypeUInt32, "4294967295", true, "4294967295"},
      {kTypeUInt32, "4294967296", false, "0"},
      {kTypeFloat, "2.5", true, "2.5"},
      {kTypeFloat, "1e3", true, "1000"},
      {kTypeFloat, ".", false, "0"},
      {kTypeDouble, "-0.125x", true, "-0.125"},
      {kTypeDouble, "x1", false, "0"},
      {kTypeTime, "01.01.1970 00:00:00", true, "01.01.1970 00:00:00"},
      {kTypeTime, "14.11.2023 22:13:20", true, "14.11.2023 22:13:20"},
      {kTypeTime, "2.3.2001", true, "02.03.2001 00:00:00"},
      {kTypeTime, "1.1.99 12:00:00", true, "01.01.1999 12:00:00"},
      {kTypeTime, "Unknown", true, "unknown"},
      {kTypeTime, "32.1.2000", false, "01.01.1970 00:00:00"},
      {kTypeTime, "1.1.2000 12:00", false, "01.01.1970 00:00:00"},
      {kTypeBit0 + 3, "Ja", true, "Ja"},
      {kTypeBit0 + 3, "vielleicht", false, "Nein"},
  };
  for (const Case& c : cases) {
    // A fresh Value per case, so a failed parse leaves the member at zero, which expect shows as
    // 0, Nein, empty or the epoch time.
    Value v;
    // Words from entries 0 and 1 match in any case ("JA"), but those from 2 and 3 match only
    // exactly ("WAHR" fails). Integers skip leading blanks and stop at the first non-digit, so "
    // 12abc" gives 12, but they fail outside the type's range.
    bool ok = TextToValue(c.type, c.text, v.For(c.type));
    EXPECT_EQ(ok, c.ok) << "type " << c.type << " text \"" << c.text << "\"";
    // Bytes are read as hex digit pairs, other characters are ignored, and an odd count gets a
    // leading 0, so "abc" gives 0a bc. A text starting with empty in any case gives no bytes. A
    // date alone means midnight, and year 99 means 1999.
    EXPECT_EQ(ValueToText(c.type, v.For(c.type)).str(), c.expect)
        << "type " << c.type << " text \"" << c.text << "\"";
  }
}

TEST_F(ValueTextTest, BitParseTouchesOnlyItsBit) {
  uint32_t word = 0xF0F0F0F0u;
  // Bit 4 of 0xF0F0F0F0 is cleared, giving ...E0, and the other 31 bits stay.
  ASSERT_TRUE(TextToValue(kTypeBit0 + 4, "nein", &word));
  EXPECT_EQ(word, 0xF0F0F0E0u);
  // Setting bit 0 turns E0 into E1.
  ASSERT_TRUE(TextToValue(kTypeBit0 + 0, "wahr", &word));
  EXPECT_EQ(word, 0xF0F0F0E1u);
}

TEST_F(ValueTextTest, EmptyTableEntriesAreNoBooleanWords) {
  // With the table empty, an empty text must not match the missing entries, so the parse fails and
  // b stays true.
  DMessageTable::Global().Clear();
  bool b = true;
  EXPECT_FALSE(TextToValue(kTypeBool, "", &b));
  EXPECT_TRUE(b);
}

TEST_F(ValueTextTest, FloatTextRoundTrips) {
  for (double d : {0.0, -1.5, 1e-300, 6.02214076e23, 0.1}) {
    double back = 0;
    // Formatting and parsing back must give the identical double, including 1e-300 and 0.1.
    ASSERT_TRUE(TextToValue(kTypeDouble, ValueToText(kTypeDouble, &d).str(), &back));
    EXPECT_EQ(back, d) << d;
  }
  for (float f : {0.1f, -3.4e38f, 1e-30f}) {
    float back = 0;
    ASSERT_TRUE(TextToValue(kTypeFloat, ValueToText(kTypeFloat, &f).str(), &back));
    EXPECT_EQ(back, f) << f;
  }
}

TEST_F(ValueTextTest, MakeDateTimeYearRule) {
  struct Case {
    int d, mo, y, h, mi, s;
    int32_t expect;
  } cases[] = {
      {1, 1, 1970, 0, 0, 0, 0},
      {1, 1, 70, 0, 0, 0, 0},        // years since 1900
      {1, 1, 2000, 0, 0, 0, 946684800},
      {1, 1, 100, 0, 0, 0, 946684800},
      {1, 1, 201, 0, 0, 0, kTimeUnknown},  // the year 201 is out of range
      {31, 12, 2037, 23, 59, 59, 2145916799},
      {1, 1, 2100, 0, 0, 0, kTimeUnknown},
  };
  // Years below 1900 count from 1900, so 70 is 1970 and 100 is 2000, while 201 would be 2101.
  // 31.12.2037 23:59:59 still fits as 2145916799. Years 2100 and later exceed the signed 32-bit
  // range and give kTimeUnknown.
  for (const Case& c : cases) {
    EXPECT_EQ(MakeDateTime(c.d, c.mo, c.y, c.h, c.mi, c.s), c.expect) << c.d << "." << c.mo << "." << c.y;
  }
}
