// Choice lists of value rows edited with a combo box: pairs of a value and
// the text shown for it.
#pragma once

#include <vector>

#include "base/dstring.h"
#include "base/message_table.h"

struct PropertyChoice {
  bool value = false;
  DString text;
};

// The framework's yes/no list: true with message 1, false with message 0.
std::vector<PropertyChoice> YesNoChoices(const DMessageTable& messages);
