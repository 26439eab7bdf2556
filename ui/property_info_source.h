// PropertyInfoSource: where a property list takes member and class names
// from, and where it keeps the row that was current the last time an object
// addressed by an id was shown. The application hands in its member
// information table; tests supply small fakes.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class PropertyInfoSource {
 public:
  virtual ~PropertyInfoSource() = default;
  // Name of a member id or class id; empty when unknown.
  virtual DString Name(int32_t id) const = 0;
  // Remembered row index for the id, -1 when none.
  virtual int32_t RememberedRow(int32_t id) const = 0;
  virtual void RememberRow(int32_t id, int32_t row) = 0;
};
