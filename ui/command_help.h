// Context help for the item under the cursor: the help text of the member
// that the item shows, placed as a popup, and with Ctrl held the member's
// third text for the clipboard. The window layer shows the popup.
#pragma once

#include <array>
#include <cstdint>

#include "base/dstring.h"
#include "ui/object_path.h"

class MemberInfoTable;

struct HelpPopup {
  bool show = false;          // false when the item shows no member
  DString text;
  int32_t x = 0;
  int32_t y = 0;
  int32_t foreground = -1;    // default colours
  int32_t background = -1;
  std::array<int32_t, 4> margins{-1, -1, -1, -1};
  bool copyThird = false;     // put clipboardText on the clipboard as text
  DString clipboardText;
};

// shown: the path of what the item shows (its last id is the member);
// (x, y): the point of the help request, (-1, -1) for none, in which case
// the cursor position is used. The popup stands 10 pixels below that point.
HelpPopup MakeContextHelp(const ObjectPath& shown, int32_t x, int32_t y, int32_t cursorX,
                          int32_t cursorY, bool ctrlDown, const MemberInfoTable& info);
