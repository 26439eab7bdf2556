// DMessageTable: the numbered user-visible texts.
//
// A number without an entry gives the empty text, never an error. Texts may
// hold the placeholders "%0" to "%9", filled by Expand().
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/dstring.h"

class DMessageTable {
 public:
  const DString& Text(int32_t number) const;
  void Set(int32_t number, std::string_view text);
  bool Has(int32_t number) const { return texts_.count(number) != 0; }
  void Clear() { texts_.clear(); }
  size_t Count() const { return texts_.size(); }

  // Text(number) with its placeholders filled.
  DString Format(int32_t number, const std::vector<DString>& params) const {
    return Expand(Text(number), params);
  }

  // "%%" -> "%"; "%d" -> parameter d, or "<%d not found>" when fewer than
  // d + 1 parameters were given; "%" and any other character stay as they are;
  // a "%" at the very end is dropped.
  static DString Expand(std::string_view templ, const std::vector<DString>& params);

  // The program-wide table.
  static DMessageTable& Global();

 private:
  std::unordered_map<int32_t, DString> texts_;
};

// Formats a number as a message parameter ("%d").
DString MessageParam(long long n);
