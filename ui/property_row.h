// PropertyRow: one row of a property list, made for one member of the shown
// object (or for a nested object, whose class name spans the row).
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "storage/dexchange.h"
#include "ui/object_path.h"

enum class PropertyRowKind : int32_t {
  kObject = 0,  // a nested object: its class name spans the whole row
  kEdit = 1,    // value row edited in an edit field
  kChoice = 2,  // value row edited with a choice list
  kMarker = 4,  // a 5-pixel strip at the left
};

struct PropertyRow {
  PropertyRowKind kind = PropertyRowKind::kEdit;
  int32_t index = 0;   // position in the list
  DString name;        // member name, or the class name of a nested object
  int32_t indent = 0;  // depth below the shown object, minus one
  ObjectPath path;     // the shown object's path plus the steps to the member
  int32_t id = 0;      // member id, or class id for object rows
  int32_t type = -1;   // value type code of value rows, -1 for object rows
  int32_t flags = 0;   // state flags of the object the member belongs to
  DString value;       // text form of the member's value (value rows)
};

// Rows of members whose object's state flags have this bit are drawn in the
// highlight text colour.
constexpr int32_t kPropertyHighlightFlag = 0x20;
