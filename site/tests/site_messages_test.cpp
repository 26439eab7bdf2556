/*
 * Checks that RegisterSiteMessages fills a message table with the same texts as the German message
 * source the info file is compiled from, and that it keeps a text already set in the table.
 * InfoSource parses that source into a map from message number to text.
 */
#include "site/site_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "base/byte_stream.h"

namespace {

// The message source the info file is compiled from: "number<TAB>text".
std::map<int32_t, std::string> InfoSource() {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(std::string(ORVALIS_TEST_DATA) + "/../../../tools/info/messages_de.txt", bytes));
  std::map<int32_t, std::string> out;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    // Skips blank lines, lines starting with '#', and lines without a tab.
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    // strtol reads the leading digits, and the text is everything after the first tab, so "12\tab
    // c" maps 12 to "ab c".
    out[int32_t(std::strtol(line.c_str(), nullptr, 10))] = line.substr(tab + 1);
  }
  return out;
}

TEST(SiteMessages, SameTextsAsTheInfoSource) {
  DMessageTable table;
  RegisterSiteMessages(table);
  const std::map<int32_t, std::string> source = InfoSource();
  for (int32_t n : {kMsgLocalCopyUnreadable, kMsgResearchPageUnreadable, kMsgCredit, kMsgOverviewSummary, kMsgPages,
                    kMsgNavUp, kMsgNavPrev, kMsgNavNext, kMsgNavInfo}) {
    ASSERT_TRUE(source.count(n)) << n;
    EXPECT_EQ(table.Text(n).str(), source.at(n)) << n;
  }
}

TEST(SiteMessages, LoadedTextsAreKept) {
  DMessageTable table;
  table.Set(kMsgCredit, "Made with");
  RegisterSiteMessages(table);
  EXPECT_EQ(table.Text(kMsgCredit), "Made with");
  // A message that was not set beforehand still receives its registered text.
  EXPECT_EQ(table.Text(kMsgPages), "Seiten");
}

}  // namespace
