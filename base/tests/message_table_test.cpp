/*
 * Checks missing numbers, placeholder expansion through a table of cases, and Format() over a
 * stored text.
 */
#include "base/message_table.h"

#include <gtest/gtest.h>

TEST(MessageTableTest, MissingNumberGivesEmptyText) {
  DMessageTable t;
  t.Set(12, "Speichern fehlgeschlagen");
  EXPECT_EQ(t.Text(12), "Speichern fehlgeschlagen");
  EXPECT_TRUE(t.Text(13).IsEmpty());
}

TEST(MessageTableTest, ExpandTable) {
  // Each case gives a template, its parameters and the expected expansion, covering reordering,
  // "%%", a missing parameter, unknown and trailing "%", and the highest digit.
  struct Case {
    const char* templ;
    std::vector<DString> params;
    const char* want;
  } cases[] = {
      {"plain", {}, "plain"},
      {"%0 von %1", {"3", "7"}, "3 von 7"},
      {"%1-%0", {"a", "b"}, "b-a"},
      {"100%%", {}, "100%"},
      {"%2!", {"a"}, "<%2 not found>!"},
      {"%x%", {}, "%x"},
      {"end%", {"a"}, "end"},
      {"%9", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "nine"}, "nine"},
      {"", {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DMessageTable::Expand(c.templ, c.params), c.want) << "template: " << c.templ;
}

TEST(MessageTableTest, FormatUsesTheTableText) {
  DMessageTable t;
  // The literal is split because a hex escape would otherwise swallow the following hex digit f.
  t.Set(13, "Datei %0 kann nicht ge\xC3\xB6" "ffnet werden");
  EXPECT_EQ(t.Format(13, {MessageParam(42)}), "Datei 42 kann nicht ge\xC3\xB6" "ffnet werden");
}
