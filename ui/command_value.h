// CommandValue: a value handed to or returned from a command, as its type
// code and its stored bytes (little-endian, as in a container file), and the
// helpers that move such values in and out of a member's address.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/dstring.h"
#include "storage/dexchange.h"

struct CommandValue {
  int32_t type = kTypeInt32;
  DByteBlock bytes;

  static CommandValue Int32(int32_t v);
  static CommandValue Bool(bool v);
  static CommandValue String(std::string_view text);

  // The value as a number: integers and bools (and bits) sign- or
  // zero-extended; 0 for other types or short data.
  int64_t AsInt() const;
  std::string_view AsText() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  friend bool operator==(const CommandValue& a, const CommandValue& b) {
    return a.type == b.type && a.bytes == b.bytes;
  }
};

// Reads the member at address (of the given type code) into a value. Codes
// 16..47 read one bit of the 32-bit flags word at address.
CommandValue ReadMemberValue(int32_t type, const void* address);
// Writes value into the member; false when the value's type or size does not
// fit the member (the member is then untouched).
bool WriteMemberValue(int32_t type, void* address, const CommandValue& value);

// Turns a new value into a member's type and stores it in the member.
class ValueConverter {
 public:
  virtual ~ValueConverter() = default;
  // False when the value cannot be turned into that type.
  virtual bool Convert(const CommandValue& value, int32_t type, void* member) = 0;
};

// Accepts values of the member's own type; a bool value is accepted for a
// bit member and the other way round.
class SameTypeConverter : public ValueConverter {
 public:
  bool Convert(const CommandValue& value, int32_t type, void* member) override;
};
