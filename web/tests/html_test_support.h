// Shared by the HTML tests: a tiny entity resolver and printing helpers.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "web/entity_resolver.h"

class TinyEntityResolver : public EntityResolver {
 public:
  int32_t EntityCode(std::string_view name) const override {
    static const struct {
      const char* name;
      int32_t code;
    } kEntries[] = {{"amp", 38},   {"lt", 60},    {"gt", 62},     {"quot", 34},
                    {"nbsp", 160}, {"auml", 228}, {"euro", 8364}, {"nul", 0}};
    for (const auto& e : kEntries)
      if (name == e.name) return e.code;
    return -1;
  }
};

// Printable form of a byte string: control bytes and bytes from 128 on as \xNN.
inline std::string Printable(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (c < 32 || c >= 127) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline std::string Join(const std::vector<std::string>& parts) {
  std::string out = "[";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += "|";
    out += Printable(parts[i]);
  }
  return out + "]";
}
