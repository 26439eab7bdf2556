/*
 * Implements the string's appends, number formatting and ASCII case helpers on top of std::string;
 * Append() asks for the exact size, AppendBulk() doubles.
 */
#include "base/dstring.h"

#include <cstdio>

void DString::Append(std::string_view text) {
  if (s_.capacity() < s_.size() + text.size()) s_.reserve(s_.size() + text.size());
  s_.append(text);
}

void DString::Append(char c) { Append(std::string_view(&c, 1)); }

void DString::AppendBulk(std::string_view text) {
  size_t need = s_.size() + text.size();
  if (s_.capacity() < need) {
    // Doubles from at least 8: capacity 20 with 45 bytes needed reserves 80.
    size_t cap = s_.capacity() < 8 ? 8 : s_.capacity();
    while (cap < need) cap *= 2;
    s_.reserve(cap);
  }
  s_.append(text);
}

void DString::AppendBulk(char c) { AppendBulk(std::string_view(&c, 1)); }

void DString::AppendNumber(long long n) {
  // 24 bytes hold any long long with its sign and terminator.
  char buf[24];
  int len = std::snprintf(buf, sizeof buf, "%lld", n);
  Append(std::string_view(buf, len));
}

DString DString::Lower() const {
  DString r(*this);
  for (char& c : r.s_) c = AsciiLower(c);
  return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The :: reaches the free function, which the member of the same name hides.
bool DString::EqualsNoCase(std::string_view other) const { return ::EqualsNoCase(s_, other); }

bool DString::EndsWith(std::string_view tail) const {
  // The size check comes first because substr throws when its start passes the end.
  return s_.size() >= tail.size() && std::string_view(s_).substr(s_.size() - tail.size()) == tail;
}

bool DString::StartsWith(std::string_view head) const {
  return std::string_view(s_).substr(0, head.size()) == head;
}
