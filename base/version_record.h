// DVersionRecord: application name and version (major * 100 + minor), written
// into the header of every document file.
#pragma once

#include <cstdint>

#include "base/dstring.h"

struct DVersionRecord {
  DString name;
  int32_t version = 0;

  int32_t Major() const { return version / 100; }
  int32_t Minor() const { return version % 100; }
};
