/*
 * Converts typed values to display text and back, chosen by a type code: strings, byte blocks as
 * hex, booleans and bit flags in message-table words, integers of several widths, floats and local
 * date-times. ValueToText and TextToValue are mirror switches over the same codes. The scanners do
 * the parsing and range checks first, so TextToValue writes the target only after a parse
 * succeeds. kTimeUnknown stands for the unknown date in both directions.
 */
#include "storage/value_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/message_table.h"
#include "storage/dexchange.h"

namespace {

// Bit types take 32 consecutive codes from kTypeBit0, one per bit of a 32-bit word.
bool IsBitType(int type) { return type >= kTypeBit0 && type < kTypeBit0 + 32; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "%d": optional blanks, an optional sign, at least one digit; what follows
// the digits is ignored.
bool ScanSigned(std::string_view text, long long lo, long long hi, long long& out) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Stopping just above hi keeps v from overflowing and still lets the most negative value
    // through: for int8, "-128" reaches 128, passes here, and becomes -128 after the sign.
    if (v > hi + 1) return false;  // far outside every range
  }
  if (neg) v = -v;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// "%u" without the wrap-around of a minus sign.
bool ScanUnsigned(std::string_view text, unsigned long long hi, unsigned long long& out) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  unsigned long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    if (v > hi) return false;
  }
  out = v;
  return true;
}

// "%g": strtod on a copy, so the text need not be zero-terminated.
bool ScanDouble(std::string_view text, double& out) {
  std::string s(text);
  const char* start = s.c_str();
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(start, &end);
  // Fails only when no number starts the text; trailing text after the number is ignored.
  if (end == start) return false;
  out = v;
  return true;
}

// -1 marks a non-hex character, which callers use to filter.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True/false in the words of the message table; an entry that is empty in
// the table matches nothing.
bool ParseBool(std::string_view text, bool& out) {
  const DMessageTable& t = DMessageTable::Global();
  auto no_case = [&](int n) { return !t.Text(n).IsEmpty() && EqualsNoCase(t.Text(n).view(), text); };
  auto exact = [&](int n) { return !t.Text(n).IsEmpty() && t.Text(n).view() == text; };
  if (no_case(1) || exact(3)) {
    out = true;
    return true;
  }
  if (no_case(0) || exact(2)) {
    out = false;
    return true;
  }
  return false;
}

// "d.m.y h:m:s", the time part optional; "unknown" for the unknown date.
bool ParseDate(std::string_view text, int32_t& out) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  // Matches any text beginning with "unknown" after the blanks.
  if (EqualsNoCase(text.substr(i, 7), "unknown")) {
    out = kTimeUnknown;
    return true;
  }
  std::string s(text);
  int d = 0, mo = 0, y = 0, h = 0, mi = 0, se = 0;
  int n = std::sscanf(s.c_str(), "%d.%d.%d %d:%d:%d", &d, &mo, &y, &h, &mi, &se);
  // Three fields mean a date alone and six a full date and time; a partial time of four or five
  // fields is refused.
  if (n != 3 && n != 6) return false;
  if (d < 1 || d > 31 || mo < 1 || mo > 12 || y < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
      se < 0 || se > 60)
    return false;
  int32_t t = MakeDateTime(d, mo, y, h, mi, se);
  if (t == kTimeUnknown) return false;
  out = t;
  return true;
}

}  // namespace

int32_t MakeDateTime(int day, int month, int year, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_mday = day;
  tm.tm_mon = month - 1;
  // Years above 200 are taken as full years, smaller ones as years since 1900: 2024 becomes
  // tm_year 124, while 99 is used as is.
  tm.tm_year = year > 200 ? year - 1900 : year;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime decide whether daylight saving time applies.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // Refused when mktime fails or the result does not fit int32_t; INT32_MIN itself is refused too.
  if (t == static_cast<std::time_t>(-1) || t <= INT32_MIN || t > INT32_MAX) return kTimeUnknown;
  return static_cast<int32_t>(t);
}

DString ValueToText(int type, const void* value) {
  char buf[64];
  switch (type) {
    case kTypeString:
      return *static_cast<const DString*>(value);
    case kTypeBytes: {
      const DByteBlock& b = *static_cast<const DByteBlock*>(value);
      if (b.empty()) return DString("empty");
      DString s;
      for (size_t i = 0; i < b.size(); ++i) {
        // Hex pairs separated by single spaces with none at the end: {0x0a, 0xff} gives "0a ff".
        std::snprintf(buf, sizeof buf, i + 1 < b.size() ? "%02x " : "%02x", b[i]);
        s.AppendBulk(buf);
      }
      return s;
    }
    case kTypeBool:
      // The same table words that ParseBool reads back.
      return DMessageTable::Global().Text(*static_cast<const bool*>(value) ? 1 : 0);
    case kTypeInt8:
      std::snprintf(buf, sizeof buf, "%d", *static_cast<const int8_t*>(value));
      return DString(buf);
    case kTypeInt16:
      std::snprintf(buf, sizeof buf, "%d", *static_cast<const int16_t*>(value));
      return DString(buf);
    case kTypeInt32:
    case kTypeNumber:
      std::snprintf(buf, sizeof buf, "%d", *static_cast<const int32_t*>(value));
      return DString(buf);
    case kTypeUInt8:
      std::snprintf(buf, sizeof buf, "%u", *static_cast<const uint8_t*>(value));
      return DString(buf);
    case kTypeUInt16:
      std::snprintf(buf, sizeof buf, "%u", *static_cast<const uint16_t*>(value));
      return DString(buf);
    case kTypeUInt32:
      std::snprintf(buf, sizeof buf, "%u", *static_cast<const uint32_t*>(value));
      return DString(buf);
    case kTypeFloat:
      std::snprintf(buf, sizeof buf, "%.8g", static_cast<double>(*static_cast<const float*>(value)));
      return DString(buf);
    case kTypeDouble:
      std::snprintf(buf, sizeof buf, "%.16g", *static_cast<const double*>(value));
      return DString(buf);
    case kTypeTime: {
      int32_t v = *static_cast<const int32_t*>(value);
      if (v == kTimeUnknown) return DString("unknown");
      std::time_t t = v;
      std::tm tm{};
      if (!localtime_r(&t, &tm)) return DString("unknown");
      char date[20];
      // "dd.mm.yyyy hh:mm:ss" is 19 characters plus the terminator; n is the length strftime
      // wrote.
      size_t n = std::strftime(date, sizeof date, "%d.%m.%Y %H:%M:%S", &tm);
      return DString(date, n);
    }
    default:
      if (IsBitType(type)) {
        uint32_t word = *static_cast<const uint32_t*>(value);
        // Shifts the word by the bit's index: code kTypeBit0+3 on word 0b1000 gives the true text.
        return DMessageTable::Global().Text(((word >> (type - kTypeBit0)) & 1u) ? 1 : 0);
      }
      return DString();
  }
}

// Returns false for a parse failure or an unknown type, and then leaves the target unchanged.
bool TextToValue(int type, std::string_view text, void* value) {
  long long sv = 0;
  unsigned long long uv = 0;
  double dv = 0;
  switch (type) {
    case kTypeString:
      static_cast<DString*>(value)->Assign(text);
      return true;
    case kTypeBytes: {
      DByteBlock& b = *static_cast<DByteBlock*>(value);
      // Any text starting with "empty", in any case, clears the block.
      if (EqualsNoCase(text.substr(0, 5), "empty")) {
        b.clear();
        return true;
      }
      std::string digits;
      // Every non-hex character is dropped, and an odd count gets a leading 0: "0x12" keeps "012",
      // becomes "0012", and gives {0x00, 0x12}.
      for (char c : text)
        if (HexDigit(c) >= 0) digits.push_back(c);
      if (digits.size() % 2) digits.insert(digits.begin(), '0');
      DByteBlock out;
      for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1])));
      b.swap(out);
      return true;
    }
    case kTypeBool: {
      bool v;
      if (!ParseBool(text, v)) return false;
      *static_cast<bool*>(value) = v;
      return true;
    }
    case kTypeInt8:
      if (!ScanSigned(text, INT8_MIN, INT8_MAX, sv)) return false;
      *static_cast<int8_t*>(value) = static_cast<int8_t>(sv);
      return true;
    case kTypeInt16:
      if (!ScanSigned(text, INT16_MIN, INT16_MAX, sv)) return false;
      *static_cast<int16_t*>(value) = static_cast<int16_t>(sv);
      return true;
    case kTypeInt32:
    case kTypeNumber:
      if (!ScanSigned(text, INT32_MIN, INT32_MAX, sv)) return false;
      *static_cast<int32_t*>(value) = static_cast<int32_t>(sv);
      return true;
    case kTypeUInt8:
      if (!ScanUnsigned(text, UINT8_MAX, uv)) return false;
      *static_cast<uint8_t*>(value) = static_cast<uint8_t>(uv);
      return true;
    case kTypeUInt16:
      if (!ScanUnsigned(text, UINT16_MAX, uv)) return false;
      *static_cast<uint16_t*>(value) = static_cast<uint16_t>(uv);
      return true;
    case kTypeUInt32:
      if (!ScanUnsigned(text, UINT32_MAX, uv)) return false;
      *static_cast<uint32_t*>(value) = static_cast<uint32_t>(uv);
      return true;
    case kTypeFloat:
      if (!ScanDouble(text, dv)) return false;
      *static_cast<float*>(value) = static_cast<float>(dv);
      return true;
    case kTypeDouble:
      if (!ScanDouble(text, dv)) return false;
      *static_cast<double*>(value) = dv;
      return true;
    case kTypeTime: {
      int32_t t;
      if (!ParseDate(text, t)) return false;
      *static_cast<int32_t*>(value) = t;
      return true;
    }
    default:
      if (IsBitType(type)) {
        bool v;
        if (!ParseBool(text, v)) return false;
        uint32_t& word = *static_cast<uint32_t*>(value);
        uint32_t bit = 1u << (type - kTypeBit0);
        // Only the addressed bit changes; the word's other bits keep their values.
        word = v ? (word | bit) : (word & ~bit);
        return true;
      }
      return false;
  }
}
