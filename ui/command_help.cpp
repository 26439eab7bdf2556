/*
 * Builds the context-help popup for a displayed member from the member's help text, and with Ctrl
 * held also prepares the member's third text for the clipboard.
 */
#include "ui/command_help.h"

#include "ui/info_members.h"

HelpPopup MakeContextHelp(const ObjectPath& shown, int32_t x, int32_t y, int32_t cursorX,
                          int32_t cursorY, bool ctrlDown, const MemberInfoTable& info) {
  HelpPopup p;
  if (shown.IsEmpty()) return p;
  int32_t id = shown.Last().id;
  p.show = true;
  p.text = info.Help(id);
  // Only the pair (-1, -1) falls back to the cursor; a single -1 coordinate is used as it is.
  if (x == -1 && y == -1) {
    x = cursorX;
    y = cursorY;
  }
  p.x = x;
  p.y = y + 10;
  if (ctrlDown) {
    p.copyThird = true;
    p.clipboardText = info.Third(id);
  }
  return p;
}
