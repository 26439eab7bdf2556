// DString: the program's byte string.
//
// Length() counts the terminating zero, so the empty string has length 1 and a
// string is empty exactly when its length is 1. Copies are deep. Append() grows
// the buffer to exactly the size needed; AppendBulk() doubles it, for callers
// that add many small pieces (token texts, generated pages).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class DString {
 public:
  DString() = default;
  DString(const char* text) : s_(text ? text : "") {}
  DString(const char* bytes, size_t n) : s_(bytes, n) {}
  DString(std::string_view text) : s_(text) {}
  DString(std::string text) : s_(std::move(text)) {}

  // Length including the terminating zero.
  size_t Length() const { return s_.size() + 1; }
  // Number of bytes without the terminating zero.
  size_t Size() const { return s_.size(); }
  bool IsEmpty() const { return s_.empty(); }

  const char* c_str() const { return s_.c_str(); }
  const char* Data() const { return s_.data(); }
  const std::string& str() const { return s_; }
  std::string& str() { return s_; }
  std::string_view view() const { return s_; }
  operator std::string_view() const { return s_; }

  char operator[](size_t i) const { return s_[i]; }
  char& operator[](size_t i) { return s_[i]; }

  void Clear() { s_.clear(); }
  void Assign(std::string_view text) { s_.assign(text); }
  void Truncate(size_t n) {
    if (n < s_.size()) s_.resize(n);
  }

  void Append(std::string_view text);
  void Append(char c);
  void AppendBulk(std::string_view text);
  void AppendBulk(char c);
  void AppendNumber(long long n);

  DString& operator+=(std::string_view text) {
    Append(text);
    return *this;
  }
  DString& operator+=(char c) {
    Append(c);
    return *this;
  }

  DString Lower() const;
  bool EqualsNoCase(std::string_view other) const;
  bool EndsWith(std::string_view tail) const;
  bool StartsWith(std::string_view head) const;

  friend bool operator==(const DString& a, const DString& b) { return a.s_ == b.s_; }
  friend bool operator==(const DString& a, std::string_view b) { return a.s_ == b; }
  friend bool operator==(const DString& a, const char* b) { return a.s_ == b; }
  friend auto operator<=>(const DString& a, const DString& b) { return a.s_ <=> b.s_; }
  friend DString operator+(const DString& a, std::string_view b) {
    DString r(a);
    r.s_.append(b);
    return r;
  }

 private:
  std::string s_;
};

// ASCII case folding, byte by byte; bytes from 128 on are left alone.
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
bool EqualsNoCase(std::string_view a, std::string_view b);
