/*
 * Checks the help popup that MakeContextHelp builds for a path ending in a member id. The text
 * comes from the MemberInfoTable entry, the position from the given point or the cursor, and the
 * clipboard text from the entry only when Ctrl is held. A second test covers a member with no
 * entry and an empty path.
 */
#include "ui/command_help.h"

#include <gtest/gtest.h>

#include "ui/info_members.h"

namespace {

TEST(CommandHelpTest, PopupTextPlaceAndClipboard) {
  MemberInfoTable info;
  info.Set(30, "Sichtbar", "Zeigt oder verbirgt den Bereich.", "visible");
  struct Case {
    const char* what;
    int32_t x, y;
    bool ctrl;
    int32_t wantX, wantY;
  };
  // In these cases y moves down by 10 from the given point. When both coordinates are -1 the
  // cursor 7, 8 is used instead, so y becomes 8 + 10 = 18. A single -1 is kept as given.
  const Case cases[] = {
      {"given point", 100, 50, false, 100, 60},
      {"no point: cursor", -1, -1, false, 7, 18},
      {"only x is -1", -1, 40, false, -1, 50},
      {"with Ctrl", 5, 5, true, 5, 15},
  };
  for (const Case& c : cases) {
    HelpPopup p = MakeContextHelp(ObjectPath::GuiState().With(127).With(30), c.x, c.y, 7, 8, c.ctrl,
                                  info);
    EXPECT_TRUE(p.show) << c.what;
    EXPECT_EQ(p.text, "Zeigt oder verbirgt den Bereich.") << c.what;
    EXPECT_EQ(p.x, c.wantX) << c.what;
    EXPECT_EQ(p.y, c.wantY) << c.what;
    EXPECT_EQ(p.copyThird, c.ctrl) << c.what;
    EXPECT_EQ(p.clipboardText, c.ctrl ? "visible" : "") << c.what;
    EXPECT_EQ(p.foreground, -1);
    EXPECT_EQ(p.margins, (std::array<int32_t, 4>{-1, -1, -1, -1}));
  }
}

TEST(CommandHelpTest, UnknownMemberGivesEmptyTextAndNoPathNoPopup) {
  MemberInfoTable info;
  HelpPopup p = MakeContextHelp(ObjectPath::Project().With(4711), 1, 1, 0, 0, true, info);
  EXPECT_TRUE(p.show);
  EXPECT_EQ(p.text, "");
  EXPECT_EQ(p.clipboardText, "");
  // Of the cases here, only the empty path gives no popup; an unknown member still shows one, with
  // empty text.
  EXPECT_FALSE(MakeContextHelp(ObjectPath(), 1, 1, 0, 0, false, info).show);
}

}  // namespace
