/*
 * Moves values between a member's in-memory form and CommandValue's type code plus bytes.
 * Fixed-width numbers travel as little-endian bytes, with the width given by AtomMinWidth. Strings
 * and byte blocks are copied whole. Bool and bit codes use a single byte. The writers refuse any
 * mismatch of type or size, and SameTypeConverter only relabels single-byte bool or bit values
 * before writing.
 */
#include "ui/command_value.h"

#include <cstring>

#include "storage/atom_value.h"

namespace {

// Stored width of a fixed-size value; 0 for strings, byte blocks and unknown codes.
size_t WidthOf(int32_t type) {
  // A width that is zero or negative marks a variable-length or unknown type, and callers treat 0
  // as "no fixed width".
  int w = AtomMinWidth(type);
  return w > 0 ? static_cast<size_t>(w) : 0;
}

// Each code names one bit of a 32-bit flags word, at position type - 16; code 19 is bit 3.
bool IsBit(int32_t type) { return type >= 16 && type <= 47; }

// Little-endian bytes of a fixed-width member.
void PutLittle(DByteBlock& out, const void* address, size_t n) {
  uint64_t v = 0;
  std::memcpy(&v, address, n);  // host is little-endian on every target we build for
  // Byte i takes bits 8i to 8i+7, so n must not exceed 8, the size of v.
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void GetLittle(const DByteBlock& in, void* address, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  std::memcpy(address, &v, n);
}

}  // namespace

CommandValue CommandValue::Int32(int32_t v) {
  CommandValue c;
  c.type = kTypeInt32;
  PutLittle(c.bytes, &v, 4);
  return c;
}

CommandValue CommandValue::Bool(bool v) {
  CommandValue c;
  c.type = kTypeBool;
  c.bytes.push_back(v ? 1 : 0);
  return c;
}

CommandValue CommandValue::String(std::string_view text) {
  CommandValue c;
  c.type = kTypeString;
  c.bytes.assign(text.begin(), text.end());
  return c;
}

int64_t CommandValue::AsInt() const {
  size_t n = WidthOf(type);
  // Floating-point values give 0 instead of having their bits read as an integer.
  if (n == 0 || bytes.size() < n || type == kTypeFloat || type == kTypeDouble) return 0;
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  // Only these widths are sign-extended, so an Int8 byte 0xFF gives -1. Other types, such as bool,
  // are zero-extended.
  switch (type) {
    case kTypeInt8: return static_cast<int8_t>(v);
    case kTypeInt16: return static_cast<int16_t>(v);
    case kTypeInt32:
    case kTypeNumber:
    case kTypeTime: return static_cast<int32_t>(v);
    default: return static_cast<int64_t>(v);
  }
}

CommandValue ReadMemberValue(int32_t type, const void* address) {
  CommandValue c;
  c.type = type;
  if (address == nullptr) return c;
  if (type == kTypeString) {
    const DString& s = *static_cast<const DString*>(address);
    c.bytes.assign(s.view().begin(), s.view().end());
  } else if (type == kTypeBytes) {
    c.bytes = *static_cast<const DByteBlock*>(address);
  } else if (type == kTypeBool) {
    c.bytes.push_back(*static_cast<const bool*>(address) ? 1 : 0);
  } else if (IsBit(type)) {
    uint32_t flags = *static_cast<const uint32_t*>(address);
    // For example, code 18 with flags 0b100 gives (4 >> 2) & 1 = 1, which is stored as byte 1.
    c.bytes.push_back(((flags >> (type - 16)) & 1u) ? 1 : 0);
  } else if (size_t n = WidthOf(type)) {
    PutLittle(c.bytes, address, n);
  }
  return c;
}

bool WriteMemberValue(int32_t type, void* address, const CommandValue& value) {
  // An Int32 value is refused for an Int16 member even when the number would fit.
  if (address == nullptr || value.type != type) return false;
  if (type == kTypeString) {
    static_cast<DString*>(address)->Assign(value.AsText());
    return true;
  }
  if (type == kTypeBytes) {
    *static_cast<DByteBlock*>(address) = value.bytes;
    return true;
  }
  size_t n = WidthOf(type);
  if (n == 0 || value.bytes.size() != n) return false;
  if (type == kTypeBool) {
    *static_cast<bool*>(address) = value.bytes[0] != 0;
  } else if (IsBit(type)) {
    uint32_t& flags = *static_cast<uint32_t*>(address);
    uint32_t bit = 1u << (type - 16);
    // Only the named bit changes: code 16 with byte 1 turns flags 0b10 into 0b11.
    flags = value.bytes[0] ? (flags | bit) : (flags & ~bit);
  } else {
    GetLittle(value.bytes, address, n);
  }
  return true;
}

bool SameTypeConverter::Convert(const CommandValue& value, int32_t type, void* member) {
  bool boolish_in = value.type == kTypeBool || IsBit(value.type);
  bool boolish_out = type == kTypeBool || IsBit(type);
  // Only one-byte bool or bit values are relabelled. Any other pair of differing types reaches
  // WriteMemberValue unchanged and is refused.
  if (boolish_in && boolish_out && value.type != type && value.bytes.size() == 1) {
    CommandValue v = value;
    v.type = type;
    return WriteMemberValue(type, member, v);
  }
  return WriteMemberValue(type, member, value);
}
